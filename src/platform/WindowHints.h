#pragma once

#include <QRect>

#include <vector>

class QWidget;

namespace platform {

// Asks the window manager to keep a top-level window out of the taskbar and the pager.
// Call before the window is first shown.
void setSkipTaskbar(QWidget *window);

// A new place for a top-level window that is shown already.
struct WindowPlace {
    QWidget *window = nullptr;
    QRect geometry;
};

// Moves and sizes shown top-level windows with one write to the X server for all of them, where the
// toolkit writes once per window. The widgets learn their new geometry from the server's answers, as
// after a move by the window manager. False (nothing done) without an X11 display.
bool placeWindows(const std::vector<WindowPlace> &places);

} // namespace platform
