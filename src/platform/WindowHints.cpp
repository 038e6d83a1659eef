#include "platform/WindowHints.h"

#include "platform/X11Connection.h"

#include <QWidget>

#include <algorithm>
#include <array>
#include <vector>

namespace platform {
void setSkipTaskbar(QWidget *window)
{
    xcb_connection_t *c = x11::connection();
    if (!c || !window) return;
    const auto wid = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = x11::atom(c, "_NET_WM_STATE");
    const std::array<xcb_atom_t, 2> wanted{x11::atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                           x11::atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Qt merges its own states (above, ...) into what the property already holds when it maps the
    // window, so the skip states written here survive the first show.
    std::vector<xcb_atom_t> atoms;
    if (const x11::Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, wid, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
        reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *data = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    for (xcb_atom_t a : wanted)
        if (a != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), a) == atoms.end()) atoms.push_back(a);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, wid, state, XCB_ATOM_ATOM, 32, static_cast<uint32_t>(atoms.size()),
                        atoms.data());
    xcb_flush(c);
}

} // namespace platform
