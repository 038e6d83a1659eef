#pragma once

#include <QtGlobal>

namespace app {

// Whether the main thread has stopped answering, from what the watchdog sees at each of its looks: the
// time on a clock that stands still while the computer sleeps, and the heartbeats counted so far. Only
// the silence between looks that came on time counts: a look that comes late means the watchdog was
// held as well (a debugger's stop, SIGSTOP, a machine too busy to run it), and then so was the main
// thread, which gets its time to answer again. Apart from clocks and threads, so it can be driven.
class HangJudge {
public:
    // timeoutMs: the silence that is a hang; lookMs: how often the watchdog looks.
    HangJudge(qint64 timeoutMs, qint64 lookMs);

    // One look at nowMs, with beats heartbeats so far. True while the main thread is taken as hung.
    bool look(qint64 nowMs, quint64 beats);
    qint64 silentMs() const { return m_silentMs; }
    // A look this much later than the last one was held up itself.
    qint64 lateMs() const { return m_lookMs * 5; }

private:
    qint64 m_timeoutMs;
    qint64 m_lookMs;
    bool m_started = false;
    qint64 m_lastLookMs = 0;
    quint64 m_beats = 0;
    qint64 m_silentMs = 0;
};

} // namespace app
