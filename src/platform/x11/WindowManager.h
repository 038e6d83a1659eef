#pragma once

#include <QByteArray>

namespace platform::x11 {

// The name the X window manager gives its _NET_SUPPORTING_WM_CHECK window ("KWin", "Openbox", "wlroots wm"
// for the X window manager of wlroots' compositors); empty without a window manager or an X display.
QByteArray windowManagerName();

} // namespace platform::x11
