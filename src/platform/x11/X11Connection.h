#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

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

} // namespace platform::x11
