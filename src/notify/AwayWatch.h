#pragma once

#include <QObject>
#include <QTimer>

namespace platform {
class Desktop;
class ScreenLock;
} // namespace platform

namespace notify {

// Whether anybody is at the desk: away once the session has had no keyboard or mouse input for the set
// time, or while the screen is locked; back at the first input after that (and the screen unlocked).
// Looks at the desktop's idle time on its own timer: rarely while the operator is there, every second
// while away, so that the return is seen at once.
class AwayWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int AwayPollMs = 1000;

    AwayWatch(platform::Desktop &desktop, platform::ScreenLock *lock, QObject *parent = nullptr);

    // Seconds without input that count as away; 0: only a locked screen does.
    void setIdleLimit(int seconds);
    int idleLimit() const { return m_idleLimitSeconds; }
    bool isAway() const { return m_away; }

    // With manual checks no timer runs: check() is called by the owner (the tests' clock).
    void setManualChecks(bool manual);
    // Looks at the idle time and the lock now.
    void check();
    bool timerRunning() const { return m_timer.isActive(); }

Q_SIGNALS:
    void awayChanged(bool away);

private:
    void schedule(qint64 idle);

    platform::Desktop &m_desktop;
    platform::ScreenLock *m_lock;
    QTimer m_timer;
    int m_idleLimitSeconds = 0;
    bool m_away = false;
    bool m_manual = false;
};

} // namespace notify
