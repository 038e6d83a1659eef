#pragma once

#include "platform/WindowPlace.h"

#include <vector>

namespace platform::x11 {

// Moves and sizes the shown top-level windows of places with one configure request each and one flush
// for them all, and tells the widgets their new geometry as after a move by the window manager. A
// window without a native one yet, or scaled, is placed by the toolkit. False without an X display.
bool placeWindows(const std::vector<WindowPlace> &places);

} // namespace platform::x11
