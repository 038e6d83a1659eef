/*
 * Finds the window manager's name in two steps: the root's check property names a window, and that
 * window's _NET_WM_NAME holds the text.
 */
#include "platform/x11/WindowManager.h"

#include "platform/x11/X11Connection.h"

namespace platform::x11 {

QByteArray windowManagerName()
{
    xcb_connection_t *c = connection();
    if (!c) return {};
    const auto check = property(c, rootWindow(c), atom(c, "_NET_SUPPORTING_WM_CHECK", true), XCB_ATOM_WINDOW);
    // The length is in bytes, so 4 is one window id; without it there is no window to ask.
    if (!check || check->format != 32 || xcb_get_property_value_length(check.get()) < 4) return {};
    const xcb_window_t wm = *static_cast<const xcb_window_t *>(xcb_get_property_value(check.get()));
    const auto name = property(c, wm, atom(c, "_NET_WM_NAME", true), atom(c, "UTF8_STRING", true));
    if (!name || name->format != 8) return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(name.get())),
                      xcb_get_property_value_length(name.get()));
}

} // namespace platform::x11
