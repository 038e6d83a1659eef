#pragma once

#include <QString>

namespace platform {

// The title of the window that has the focus on the desktop (the window manager's active window),
// with trailing blanks and control characters removed; empty when no window is active or the
// desktop does not say.
QString activeWindowCaption();

} // namespace platform
