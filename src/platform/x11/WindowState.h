#pragma once

#include <xcb/xcb.h>

#include <vector>

namespace platform::x11 {

// The states of a window that is not mapped (_NET_WM_STATE, the list of atoms the window carries into its
// next mapping): the states in add join it, those in remove leave it, the others stay, in one write. A
// mapped window's states are the window manager's: it is asked with a client message instead.
void changeUnmappedStates(xcb_connection_t *c, xcb_window_t window, const std::vector<xcb_atom_t> &add,
                          const std::vector<xcb_atom_t> &remove = {});

// Asks the window manager to add (on) or remove one state of a mapped window.
void askWindowState(xcb_connection_t *c, xcb_window_t window, xcb_atom_t state, bool on);

} // namespace platform::x11
