#pragma once

class QWidget;

namespace platform::x11 {

// Asks the window manager to draw attention to window (the ICCCM urgency hint and
// _NET_WM_STATE_DEMANDS_ATTENTION), or stops asking. Nothing without an X display or a native window.
void setDemandsAttention(QWidget *window, bool on);

} // namespace platform::x11
