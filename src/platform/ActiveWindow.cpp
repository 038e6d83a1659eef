/*
 * Reads the title of the window that the X11 window manager names as active, one blocking question
 * after another: the root's property, the window's map state, then its name. A step without a
 * usable answer ends in an empty string, except that a missing UTF-8 name falls back to the older
 * WM_NAME.
 */
#include "platform/ActiveWindow.h"

#include "platform/X11Connection.h"


namespace platform {
namespace {

template <typename T> using XcbReply = x11::Reply<T>;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    return x11::atom(c, name, true);
}

XcbReply<xcb_get_property_reply_t> property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type)
{
    // Without an atom there is no such property, and asking would only bring a BadAtom error.
    if (name == XCB_ATOM_NONE) return {};
    // The length counts 32-bit units, so at most 16384 bytes of a title are read.
    return XcbReply<xcb_get_property_reply_t>(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 4096), nullptr));
}

} // namespace

QString activeWindowCaption()
{
    xcb_connection_t *c = x11::connection();
    if (!c) return {};
    const xcb_window_t root = x11::rootWindow(c);

    const auto active = property(c, root, atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    // A property that does not exist still gets a reply, with format 0, so format and length are
    // checked before the value is read as a window.
    if (!active || active->format != 32 || xcb_get_property_value_length(active.get()) < 4) return {};
    const xcb_window_t window = *static_cast<const xcb_window_t *>(xcb_get_property_value(active.get()));
    if (window == XCB_WINDOW_NONE) return {};
    // A window manager may go on naming a window that has just been hidden; it is not in front.
    {
        // The window may have been destroyed since the property was read; the reply is then null.
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return {};
    }

    QString caption;
    if (const auto name = property(c, window, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"));
        name && name->format == 8 && xcb_get_property_value_length(name.get()) > 0) {
        // The value carries no terminating zero, so its length is passed along.
        caption = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(name.get())),
                                    xcb_get_property_value_length(name.get()));
    } else if (const auto legacy = property(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
               legacy && legacy->format == 8) {
        caption = QString::fromLatin1(static_cast<const char *>(xcb_get_property_value(legacy.get())),
                                      xcb_get_property_value_length(legacy.get()));
    }
    qsizetype end = caption.size();
    // Only the end is trimmed: "Chat", a blank and a newline go from 6 characters to 4.
    while (end > 0 && caption.at(end - 1).unicode() <= 0x20)
        --end;
    caption.truncate(end);
    return caption;
}

} // namespace platform
