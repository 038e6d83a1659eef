#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace platform::x11 {

// The application's X connection; null without an X11 display.
xcb_connection_t *connection();
xcb_window_t rootWindow(xcb_connection_t *c);
// The atom of name; XCB_ATOM_NONE when it cannot be had (with onlyIfExists: when no client made it yet).
xcb_atom_t atom(xcb_connection_t *c, const char *name, bool onlyIfExists = false);

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
// An xcb reply, freed with the pointer.
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// A property of window w (up to length 32-bit units); none for the atom XCB_ATOM_NONE or without an answer.
Reply<xcb_get_property_reply_t> property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type,
                                         uint32_t length = 4096);
// The 32-bit values of a property of type; none when it is not there or of another format.
std::vector<uint32_t> values32(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type);

} // namespace platform::x11
