/*
 * Takes a pop-up's rectangle through growing, showing and shrinking, driven by one step() call per
 * tick. start() has to come first, because step() does nothing in the Created state. step() moves
 * only the top edge, so the lower edge stays put until moveTo() shifts the whole rectangle.
 */
#include "notify/PopupMotion.h"

#include "notify/PopupGeometry.h"

namespace notify {

void PopupMotion::start(QPoint bottomLeft, int width, int displayMs)
{
    m_bottom = bottomLeft.y();
    m_geometry = QRect(bottomLeft.x(), bottomLeft.y(), width, 0);
    m_displayMs = displayMs;
    m_counter = 0;
    m_state = State::Growing;
}

PopupMotion::Step PopupMotion::step(int fullHeight)
{
    constexpr int step = PopupGeometry::StepPx;
    switch (m_state) {
    case State::Growing:
        // The tick that finds the full height moves nothing and only changes the state.
        if (m_geometry.height() >= fullHeight) {
            m_state = State::Showing;
            return Step::Still;
        }
        m_geometry.setTop(m_geometry.top() - step);
        return Step::Moved;
    case State::Showing:
        if (m_held) return Step::Still;
        // With a display time of -1 neither branch applies, so the pop-up stays until shrink() or
        // close().
        if (m_counter < m_displayMs)
            m_counter += PopupGeometry::TickMs;
        else if (m_displayMs != -1)
            m_state = State::Shrinking;
        return Step::Still;
    case State::Shrinking:
        if (m_geometry.height() <= 0) {
            m_state = State::Closed;
            return Step::Gone;
        }
        m_geometry.setTop(m_geometry.top() + step);
        return Step::Moved;
    case State::Created:
    case State::Closed:
        break;
    }
    return Step::Still;
}

void PopupMotion::shrink()
{
    m_counter = m_displayMs;
    m_state = State::Shrinking;
}

void PopupMotion::hold(bool held)
{
    if (held == m_held) return;
    m_held = held;
    // A pop-up already shrinking keeps its counter and goes on shrinking.
    if (!held && (m_state == State::Growing || m_state == State::Showing)) m_counter = 0;
}

QRect PopupMotion::moveTo(QPoint bottomLeft)
{
    m_bottom = bottomLeft.y();
    // A height of 60 moved to a bottom of 700 gets its top at 640.
    m_geometry = QRect(bottomLeft.x(), bottomLeft.y() - m_geometry.height(), m_geometry.width(), m_geometry.height());
    return m_geometry;
}

} // namespace notify
