/*
 * Keeps a list of notices with the time each rings next, and one single-shot timer set for the
 * earliest. check() gathers what is due into one ring() signal, and changes to the list go through
 * schedule() or stop the timer.
 */
#include "notify/RepeatRinger.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace notify {

RepeatRinger::RepeatRinger(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RepeatRinger::check);
}

qint64 RepeatRinger::now() const
{
    return m_clock ? m_clock() : QDeadlineTimer::current().deadline();
}

void RepeatRinger::setInterval(int seconds)
{
    m_intervalSeconds = std::max(0, seconds);
    if (m_intervalSeconds == 0) {
        clear();
        return;
    }
    // What waits rings at the new pace from now on.
    const qint64 next = now() + qint64(m_intervalSeconds) * 1000;
    // Taking the earlier time means a change never delays a ring: at a new interval of 30 seconds,
    // one due in 50 moves to 30, and one due in 20 stays.
    for (Waiting &w : m_waiting)
        w.nextMs = std::min(w.nextMs, next);
    schedule();
}

void RepeatRinger::setClock(Clock clock)
{
    m_clock = std::move(clock);
    m_timer.stop();
    schedule();
}

void RepeatRinger::add(const QString &id)
{
    if (m_intervalSeconds == 0) return;
    // Adding a waiting notice again restarts its interval and its count of repeats.
    m_waiting.removeIf([&](const Waiting &w) { return w.id == id; });
    m_waiting.append({id, now() + qint64(m_intervalSeconds) * 1000, 0});
    schedule();
}

void RepeatRinger::handled(const QString &id)
{
    const bool had = waiting(id);
    m_waiting.removeIf([&](const Waiting &w) { return w.id == id; });
    schedule();
    // An identifier that was not waiting must not announce allDone().
    if (had && m_waiting.isEmpty()) Q_EMIT allDone();
}

void RepeatRinger::clear()
{
    const bool had = !m_waiting.isEmpty();
    m_waiting.clear();
    m_timer.stop();
    if (had) Q_EMIT allDone();
}

bool RepeatRinger::waiting(const QString &id) const
{
    return std::any_of(m_waiting.cbegin(), m_waiting.cend(), [&](const Waiting &w) { return w.id == id; });
}

int RepeatRinger::repeats(const QString &id) const
{
    for (const Waiting &w : m_waiting)
        if (w.id == id) return w.repeats;
    return -1;
}

void RepeatRinger::check()
{
    const qint64 t = now();
    QStringList due;
    for (Waiting &w : m_waiting) {
        if (w.nextMs > t) continue;
        due.append(w.id);
        ++w.repeats;
        // Counted from now, not from the missed time, so a late check rings once instead of
        // catching up.
        w.nextMs = t + qint64(m_intervalSeconds) * 1000;
    }
    const bool had = !m_waiting.isEmpty();
    // The notice is already in due, so its tenth ring still sounds although it leaves the list
    // here.
    m_waiting.removeIf([](const Waiting &w) { return w.repeats >= MaxRepeats; });
    if (!due.isEmpty()) Q_EMIT ring(due);
    schedule();
    if (had && m_waiting.isEmpty()) Q_EMIT allDone();
}

void RepeatRinger::schedule()
{
    if (m_clock || m_waiting.isEmpty()) {
        m_timer.stop();
        return;
    }
    // The list is not empty here, so the minimum can be dereferenced.
    const qint64 next = std::min_element(m_waiting.cbegin(), m_waiting.cend(), [](const Waiting &a, const Waiting &b) {
                            return a.nextMs < b.nextMs;
                        })->nextMs;
    // A wait longer than an hour wakes early; check() then finds nothing due and arms the timer
    // again.
    m_timer.start(int(std::clamp<qint64>(next - now(), 0, 3600 * 1000)));
}

} // namespace notify
