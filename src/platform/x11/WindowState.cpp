/*
 * Changes _NET_WM_STATE in the two ways a window's mapping calls for: writing the property
 * directly, or sending a message to the root. Neither function flushes, so the caller does that
 * once its requests are queued.
 */
#include "platform/x11/WindowState.h"

#include "platform/x11/X11Connection.h"

#include <algorithm>

namespace platform::x11 {

void changeUnmappedStates(xcb_connection_t *c, xcb_window_t window, const std::vector<xcb_atom_t> &add,
                          const std::vector<xcb_atom_t> &remove)
{
    const xcb_atom_t name = atom(c, "_NET_WM_STATE");
    std::vector<xcb_atom_t> states = values32(c, window, name, XCB_ATOM_ATOM);
    // Removal comes first, so an atom in both lists ends up set.
    std::erase_if(states,
                  [&remove](xcb_atom_t a) { return std::find(remove.begin(), remove.end(), a) != remove.end(); });
    // Atoms already present are skipped, so repeated calls do not lengthen the list.
    for (xcb_atom_t a : add)
        if (a != XCB_ATOM_NONE && std::find(states.begin(), states.end(), a) == states.end()) states.push_back(a);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, name, XCB_ATOM_ATOM, 32, static_cast<uint32_t>(states.size()),
                        states.data());
}

void askWindowState(xcb_connection_t *c, xcb_window_t window, xcb_atom_t state, bool on)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(c, "_NET_WM_STATE");
    event.data.data32[0] = on ? 1 : 0; // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
    event.data.data32[1] = state;
    event.data.data32[3] = 1; // a normal application
    // A window manager selects substructure redirection on the root, so this mask delivers the
    // message to it.
    xcb_send_event(c, 0, rootWindow(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

} // namespace platform::x11
