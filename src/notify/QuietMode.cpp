/*
 * Keeps the on/off state of quiet mode and the time it ends. turnOn() sets the end and schedule()
 * arms a single-shot timer, whose check() either turns the mode off or arms the timer again.
 */
#include "notify/QuietMode.h"

#include <algorithm>

namespace notify {

QuietMode::QuietMode(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QuietMode::check);
}

QDateTime QuietMode::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void QuietMode::setClock(Clock clock)
{
    m_clock = std::move(clock);
    schedule();
}

void QuietMode::turnOn(Span span)
{
    const QDateTime t = now();
    switch (span) {
    case Span::Hour:
        m_until = t.addSecs(3600);
        break;
    case Span::EndOfDay:
        // Midnight of the local day that is running.
        m_until = QDateTime(t.date().addDays(1), QTime(0, 0));
        break;
    case Span::UntilTurnedOff:
        m_until = QDateTime();
        break;
    }
    // Turning on again while on replaces the end time and still emits changed().
    m_on = true;
    schedule();
    Q_EMIT changed();
}

void QuietMode::turnOff()
{
    if (!m_on) return;
    m_on = false;
    m_until = QDateTime();
    m_timer.stop();
    Q_EMIT changed();
}

QString QuietMode::describe() const
{
    if (!m_on) return {};
    if (!m_until.isValid()) return tr("Sessiz mod: kapatılana kadar");
    // The text is derived from the end time alone, so an hour started at exactly 23:00 also reads
    // as the end of the day.
    if (m_until.time() == QTime(0, 0) && m_until.date() == now().date().addDays(1))
        return tr("Sessiz mod: gün sonuna kadar");
    return tr("Sessiz mod (bitiş: %1)").arg(m_until.toString(QStringLiteral("HH:mm")));
}

void QuietMode::check()
{
    if (m_on && m_until.isValid() && now() >= m_until)
        turnOff();
    else
        schedule();
}

void QuietMode::schedule()
{
    if (m_clock || !m_on || !m_until.isValid()) {
        m_timer.stop();
        return;
    }
    // In steps of at most a minute: a clock that jumps (a suspend, a change of the time) is caught up with.
    m_timer.start(int(std::clamp<qint64>(now().msecsTo(m_until), 0, 60000)));
}

} // namespace notify
