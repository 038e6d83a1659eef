#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

namespace notify {

// Quiet mode: the sounds are muted for an hour, until the end of the day or until it is turned off; it
// ends by itself when its time is up. Customer notices may still ring (letCustomersRing).
class QuietMode : public QObject {
    Q_OBJECT
public:
    enum class Span { Hour, EndOfDay, UntilTurnedOff };
    using Clock = std::function<QDateTime()>;

    explicit QuietMode(QObject *parent = nullptr);

    void turnOn(Span span);
    void turnOff();
    bool isOn() const { return m_on; }
    // When it ends by itself; invalid while it lasts until turned off (or is off).
    const QDateTime &until() const { return m_until; }
    // "Sessiz mod (bitiş: 15:30)", "Sessiz mod: gün sonuna kadar", "Sessiz mod: kapatılana kadar"; empty while off.
    QString describe() const;

    void setLetCustomersRing(bool let) { m_letCustomersRing = let; }
    bool letCustomersRing() const { return m_letCustomersRing; }
    // Whether a sound may play now: always while off; in quiet mode only a customer's, when allowed.
    bool soundAllowed(bool customer) const { return !m_on || (customer && m_letCustomersRing); }

    // The tests' clock; with it no timer runs and check() is called by the owner.
    void setClock(Clock clock);
    // Ends quiet mode when its time is up.
    void check();

Q_SIGNALS:
    void changed();

private:
    QDateTime now() const;
    void schedule();

    bool m_on = false;
    bool m_letCustomersRing = true;
    QDateTime m_until;
    Clock m_clock;
    QTimer m_timer;
};

} // namespace notify
