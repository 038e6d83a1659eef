#include "platform/x11/Urgency.h"

#include "platform/x11/WindowState.h"
#include "platform/x11/X11Connection.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>

namespace platform::x11 {

void setDemandsAttention(QWidget *window, bool on)
{
    xcb_connection_t *c = connection();
    if (!c || !window || !window->windowHandle() || !window->windowHandle()->handle()) return;
    const auto wid = static_cast<xcb_window_t>(window->winId());

    // The ICCCM urgency hint (flag 256 of WM_HINTS), kept with the hints the toolkit wrote.
    constexpr uint32_t UrgencyHint = 1u << 8;
    std::array<uint32_t, 9> hints{};
    if (const auto reply = property(c, wid, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, uint32_t(hints.size()));
        reply && reply->format == 32) {
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
        const int n = std::min(int(hints.size()), xcb_get_property_value_length(reply.get()) / 4);
        std::copy(data, data + n, hints.begin());
    }
    hints[0] = on ? (hints[0] | UrgencyHint) : (hints[0] & ~UrgencyHint);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, wid, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, uint32_t(hints.size()),
                        hints.data());

    // _NET_WM_STATE_DEMANDS_ATTENTION: a mapped window asks the window manager, which owns the property
    // then; a window in the tray (unmapped) carries it into its next mapping.
    const xcb_atom_t attention = atom(c, "_NET_WM_STATE_DEMANDS_ATTENTION");
    if (window->isVisible())
        askWindowState(c, wid, attention, on);
    else if (on)
        changeUnmappedStates(c, wid, {attention});
    else
        changeUnmappedStates(c, wid, {}, {attention});
    xcb_flush(c);
}

} // namespace platform::x11
