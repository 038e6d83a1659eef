#pragma once

#include <QRect>

class QWidget;

namespace platform {

// A new place for a top-level window that is shown already, or about to be shown.
struct WindowPlace {
    QWidget *window = nullptr;
    // What the window shows on screen.
    QRect geometry;
    // The height of the window's content, when taller than what it shows: the window shows the
    // content's top rows and the widget keeps the content's height, so that growing and shrinking
    // it neither lays it out nor paints it again. 0: the widget takes the geometry as it is.
    int contentHeight = 0;
};

} // namespace platform
