#include "platform/x11/X11Desktop.h"

#include "platform/SessionEnd.h"
#include "platform/SoundEffectPlayer.h"
#include "platform/portal/PortalHotKey.h"
#include "platform/x11/KeyGrab.h"
#include "platform/x11/X11Connection.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformwindow.h>

#include <algorithm>
#include <array>
#include <vector>

namespace platform::x11 {
std::unique_ptr<SoundPlayer> X11Desktop::createSoundPlayer()
{
    return std::make_unique<SoundEffectPlayer>();
}

bool X11Desktop::windowInFront(const QWidget *window) const
{
    return window && window->isVisible() && !window->isMinimized() && window->isActiveWindow();
}

GlobalHotKey *X11Desktop::createHotKey(QObject *parent)
{
    // On XWayland the grab sees only the keys that reach X windows: the desktop's shortcuts portal,
    // where it is offered, binds the key for the whole session.
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return new portal::PortalHotKey(QDBusConnection::sessionBus(), new KeyGrab, parent);
    return new KeyGrab(parent);
}

SessionEnd *X11Desktop::createSessionEnd(QObject *parent)
{
    return new SessionEnd(parent);
}

void X11Desktop::setSkipTaskbar(QWidget *window)
{
    xcb_connection_t *c = connection();
    if (!c || !window) return;
    const auto wid = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const std::array<xcb_atom_t, 2> wanted{atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Qt merges its own states (above, ...) into what the property already holds when it maps the
    // window, so the skip states written here survive the first show.
    std::vector<xcb_atom_t> atoms;
    if (const Reply<xcb_get_property_reply_t> reply(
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

bool X11Desktop::placeWindows(const std::vector<WindowPlace> &places)
{
    xcb_connection_t *c = connection();
    if (!c) return false;
    std::vector<const WindowPlace *> placed;
    for (const WindowPlace &p : places) {
        QWindow *window = p.window ? p.window->windowHandle() : nullptr;
        QPlatformWindow *native = window ? window->handle() : nullptr;
        // A scaled window's pixels are not the widget's: the toolkit converts them.
        if (!native || window->devicePixelRatio() != 1.0) {
            if (p.window) p.window->setGeometry(p.geometry);
            continue;
        }
        const uint16_t mask =
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
        const std::array<uint32_t, 4> values{
            static_cast<uint32_t>(p.geometry.x()), static_cast<uint32_t>(p.geometry.y()),
            static_cast<uint32_t>(p.geometry.width()), static_cast<uint32_t>(p.geometry.height())};
        xcb_configure_window(c, static_cast<xcb_window_t>(native->winId()), mask, values.data());
        placed.push_back(&p);
    }
    xcb_flush(c);
    // The toolkit's own idea of the native window is set to what was asked for, so that the widget's
    // move and resize (its events, its repaint) go on as usual but write nothing more to the server.
    for (const WindowPlace *p : placed) {
        p->window->windowHandle()->handle()->QPlatformWindow::setGeometry(p->geometry);
        p->window->setGeometry(p->geometry);
    }
    return true;
}

QRect X11Desktop::workArea() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace platform::x11
