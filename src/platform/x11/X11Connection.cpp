/*
 * Wraps the connection Qt already holds and the blocking requests the other X11 code shares.
 * atom() and property() each wait for the server's answer, so each call costs a round trip;
 * values32() builds on property() and turns any failure into an empty list.
 */
#include "platform/x11/X11Connection.h"

#include <QGuiApplication>

#include <cstring>

namespace platform::x11 {

xcb_connection_t *connection()
{
    // Null before the application object exists and on platforms other than X11, so callers test
    // the result first.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name, bool onlyIfExists)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists ? 1 : 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    // None stands for a failed request as well as for a name the server does not know when
    // onlyIfExists is set.
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

Reply<xcb_get_property_reply_t> property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type,
                                         uint32_t length)
{
    // Lets callers pass an atom that was not found straight on, without a request.
    if (name == XCB_ATOM_NONE) return {};
    return Reply<xcb_get_property_reply_t>(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, length), nullptr));
}

std::vector<uint32_t> values32(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type)
{
    const auto reply = property(c, w, name, type);
    if (!reply || reply->format != 32 || reply->type != type) return {};
    const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 48 of them make 12 values.
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

} // namespace platform::x11
