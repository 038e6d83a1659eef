#pragma once

#include <QPoint>
#include <QRect>

namespace notify {

// The life of a pop-up in ticks, without its window: it grows from the bottom edge of its cell by
// PopupGeometry::StepPx a tick up to its full height, shows for its display time, shrinks by the same
// steps and is closed. The window places itself where the motion says.
class PopupMotion {
public:
    // Created: not started yet; Closed: shrunk away or closed at once.
    enum class State { Created, Growing, Showing, Shrinking, Closed };
    // What a tick did: nothing to place, a new geometry to place, or the pop-up has just shrunk away.
    enum class Step { Still, Moved, Gone };

    // Starts growing upwards from bottomLeft, with no height yet; displayMs: its time once grown, -1
    // until it is closed.
    void start(QPoint bottomLeft, int width, int displayMs);
    // One tick, for a pop-up of fullHeight.
    Step step(int fullHeight);
    // Starts shrinking from where it is, whatever is left of its time.
    void shrink();
    // Gone at once, without shrinking.
    void close() { m_state = State::Closed; }
    // While held, a shown pop-up does not count its time down; released, it counts again from the start.
    void hold(bool held);
    // Counts the display time again from the start, unless it is shrinking already.
    void restartCountdown()
    {
        if (m_state == State::Growing || m_state == State::Showing) m_counter = 0;
    }
    // As it is now (height and state), its bottom edge at bottomLeft: the geometry to place.
    QRect moveTo(QPoint bottomLeft);

    State state() const { return m_state; }
    // Where the window is: its height is 0 before the first step and once it has shrunk away.
    QRect geometry() const { return m_geometry; }
    // The bottom edge of its cell, where it grows from.
    int bottom() const { return m_bottom; }
    // Milliseconds shown so far.
    int counter() const { return m_counter; }
    int displayMs() const { return m_displayMs; }
    bool held() const { return m_held; }
    // Nothing to animate: shown and not counting, or shown for good.
    bool resting() const { return m_state == State::Showing && (m_held || m_displayMs == -1); }

private:
    State m_state = State::Created;
    QRect m_geometry;
    int m_bottom = 0;
    int m_counter = 0;
    int m_displayMs = 0;
    bool m_held = false;
};

} // namespace notify
