#pragma once

class QWidget;

namespace platform {

// Asks the window manager to keep a top-level window out of the taskbar and the pager.
// Call before the window is first shown.
void setSkipTaskbar(QWidget *window);

} // namespace platform
