/*
 * Adds up the silence between punctual looks; a new heartbeat, or the very first look, sets the
 * sum back to zero.
 */
#include "app/HangJudge.h"

namespace app {

HangJudge::HangJudge(qint64 timeoutMs, qint64 lookMs) : m_timeoutMs(timeoutMs), m_lookMs(lookMs) {}

bool HangJudge::look(qint64 nowMs, quint64 beats)
{
    const qint64 sinceLast = nowMs - m_lastLookMs;
    m_lastLookMs = nowMs;
    if (!m_started || beats != m_beats) {
        m_started = true;
        m_beats = beats;
        m_silentMs = 0;
        return false;
    }
    // A late gap adds nothing but keeps the sum: with lookMs 1000, 5000 counts and 5001 does not.
    if (sinceLast <= lateMs()) m_silentMs += sinceLast;
    return m_silentMs >= m_timeoutMs;
}

} // namespace app
