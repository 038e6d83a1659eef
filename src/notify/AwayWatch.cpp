#include "notify/AwayWatch.h"

#include "platform/Desktop.h"
#include "platform/ScreenLock.h"

#include <algorithm>

namespace notify {

AwayWatch::AwayWatch(platform::Desktop &desktop, platform::ScreenLock *lock, QObject *parent)
    : QObject(parent), m_desktop(desktop), m_lock(lock)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AwayWatch::check);
    if (m_lock) connect(m_lock, &platform::ScreenLock::lockedChanged, this, &AwayWatch::check);
}

void AwayWatch::setIdleLimit(int seconds)
{
    m_idleLimitSeconds = std::max(0, seconds);
    check();
}

void AwayWatch::setManualChecks(bool manual)
{
    m_manual = manual;
    if (manual)
        m_timer.stop();
    else
        check();
}

void AwayWatch::check()
{
    const qint64 idle = m_desktop.idleMs();
    const bool locked = m_lock && m_lock->locked();
    const bool idleTooLong = m_idleLimitSeconds > 0 && idle >= qint64(m_idleLimitSeconds) * 1000;
    // Input brings the idle time below the limit: the operator is back.
    const bool away = locked || idleTooLong;
    if (away != m_away) {
        m_away = away;
        Q_EMIT awayChanged(away);
    }
    schedule(idle);
}

void AwayWatch::schedule(qint64 idle)
{
    if (m_manual) return;
    if (m_away) {
        m_timer.start(AwayPollMs);
    } else if (m_idleLimitSeconds > 0 && idle >= 0) {
        // The earliest moment the limit can be reached; input meanwhile only puts it off.
        const qint64 left = qint64(m_idleLimitSeconds) * 1000 - idle;
        m_timer.start(int(std::clamp<qint64>(left, 200, 60000)));
    } else {
        m_timer.stop(); // the lock's signal is enough
    }
}

} // namespace notify
