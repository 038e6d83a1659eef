/*
 * Tracks which window, if any, manages the XEmbed tray of the X screen and passes the answer to
 * the base class through setXEmbedManager. Two X events, a manager's announcement and the
 * destruction of the known manager's window, lead to a queued check(), which asks the server anew
 * instead of relying on what the event says. Without an X connection no filter is installed and
 * nothing is asked.
 */
#include "platform/x11/XEmbedTrayWatch.h"

#include "platform/x11/X11Connection.h"

#include <QGuiApplication>

#include <cstdlib>

namespace platform::x11 {

XEmbedTrayWatch::XEmbedTrayWatch(const QDBusConnection &bus, QObject *parent) : TrayHostWatch(bus, parent)
{
    xcb_connection_t *c = connection();
    if (!c) return;
    // The toolkit's screen: DISPLAY's.
    char *host = nullptr;
    int display = 0;
    int screen = 0;
    // xcb_parse_display returns 0 on failure, and screen 0 is assumed then. A DISPLAY of ":0.1"
    // gives screen 1 and so the atom _NET_SYSTEM_TRAY_S1.
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) screen = 0;
    std::free(host);
    m_selection = atom(c, QByteArray("_NET_SYSTEM_TRAY_S" + QByteArray::number(screen)).constData());
    m_managerAtom = atom(c, "MANAGER");
    qApp->installNativeEventFilter(this);
    check();
}

XEmbedTrayWatch::~XEmbedTrayWatch()
{
    qApp->removeNativeEventFilter(this);
}

void XEmbedTrayWatch::check()
{
    xcb_connection_t *c = connection();
    if (!c || m_selection == XCB_ATOM_NONE) return;
    xcb_window_t owner = XCB_WINDOW_NONE;
    // A manager that goes as its window is watched is asked for again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Reply<xcb_get_selection_owner_reply_t> reply(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, m_selection), nullptr));
        owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        if (owner == XCB_WINDOW_NONE) break;
        // Its end comes as the destruction of its window. The toolkit's own tray tracker asks the same.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // An error is taken to mean that the owner's window has gone: the owner is cleared and the
        // loop asks again. After three such rounds no manager is reported.
        const Reply<xcb_generic_error_t> error(
            xcb_request_check(c, xcb_change_window_attributes_checked(c, owner, XCB_CW_EVENT_MASK, &mask)));
        if (!error) break;
        owner = XCB_WINDOW_NONE;
    }
    m_manager = owner;
    setXEmbedManager(owner != XCB_WINDOW_NONE);
}

bool XEmbedTrayWatch::nativeEventFilter(const QByteArray &type, void *message, qintptr *)
{
    if (type != "xcb_generic_event_t") return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    bool changed = false;
    // The top bit marks events sent by a client, as MANAGER messages are: 0xA1 & 0x7F gives 33,
    // XCB_CLIENT_MESSAGE.
    switch (event->response_type & 0x7F) {
    case XCB_CLIENT_MESSAGE: {
        const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(event);
        changed = m->type == m_managerAtom && m->format == 32 && m->data.data32[1] == m_selection;
        break;
    }
    case XCB_DESTROY_NOTIFY:
        changed = m_manager != XCB_WINDOW_NONE &&
                  reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window == m_manager;
        break;
    default:
        break;
    }
    // Asked after the event, once per burst; no round trip inside the toolkit's event handling.
    if (changed && !m_pending) {
        m_pending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before check(), so that an event seen from here on queues another check.
                m_pending = false;
                check();
            },
            Qt::QueuedConnection);
    }
    return false;
}

} // namespace platform::x11
