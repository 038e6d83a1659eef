#pragma once

#include <QRect>

class QWidget;

namespace platform {

// A new place for a top-level window that is shown already.
struct WindowPlace {
    QWidget *window = nullptr;
    QRect geometry;
};

} // namespace platform
