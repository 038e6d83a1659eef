/*
 * Runs the caller's tick function from a repeating timer, which start() leaves idle while ticks
 * are manual.
 */
#include "notify/PopupAnimator.h"

#include "notify/PopupGeometry.h"

namespace notify {

PopupAnimator::PopupAnimator(std::function<void()> tick, QObject *parent) : QObject(parent)
{
    m_timer.setInterval(PopupGeometry::TickMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, std::move(tick));
}

void PopupAnimator::start()
{
    if (!m_manual) m_timer.start();
}

void PopupAnimator::setManual(bool manual)
{
    m_manual = manual;
    // Leaving manual mode starts nothing by itself; start() must follow.
    if (manual) m_timer.stop();
}

} // namespace notify
