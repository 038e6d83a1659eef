#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace notify {

// Rings again for customer notices that nobody has opened: every interval, one ring for all that are
// due, at most MaxRepeats times per notice, until the notice is handled.
class RepeatRinger : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxRepeats = 10;
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    explicit RepeatRinger(QObject *parent = nullptr);

    // Seconds between rings; 0 rings nothing more (and forgets what waits).
    void setInterval(int seconds);
    int interval() const { return m_intervalSeconds; }
    // The tests' clock; with it no timer runs and check() is called by the owner.
    void setClock(Clock clock);

    // A customer notice that rang as it came.
    void add(const QString &id);
    // The notice was opened (its pop-up or list entry clicked): it rings no more.
    void handled(const QString &id);
    void clear();
    bool waiting(const QString &id) const;
    int waitingCount() const { return int(m_waiting.size()); }
    // How often the notice has rung again so far; -1 when it does not wait.
    int repeats(const QString &id) const;

    // Rings for what is due now.
    void check();

Q_SIGNALS:
    // Time to ring for these notices (one sound for all).
    void ring(const QStringList &ids);
    // The last waiting notice was handled or has rung its last time.
    void allDone();

private:
    struct Waiting {
        QString id;
        qint64 nextMs;
        int repeats;
    };
    qint64 now() const;
    void schedule();

    QList<Waiting> m_waiting;
    int m_intervalSeconds = 0;
    Clock m_clock;
    QTimer m_timer;
};

} // namespace notify
