#include "platform/x11/X11Desktop.h"

#include "platform/ScreenLock.h"
#include "platform/SessionEnd.h"
#include "platform/SoundEffectPlayer.h"
#include "platform/portal/PortalHotKey.h"
#include "platform/x11/IdleTime.h"
#include "platform/x11/KeyGrab.h"
#include "platform/x11/Placement.h"
#include "platform/x11/Stacking.h"
#include "platform/x11/Urgency.h"
#include "platform/x11/WindowState.h"
#include "platform/x11/WorkArea.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XEmbedTrayWatch.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformwindow.h>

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
    // Qt merges its own states (above, ...) into what the property already holds when it maps the
    // window, so the skip states written here survive the first show.
    changeUnmappedStates(c, static_cast<xcb_window_t>(window->winId()),
                         {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), atom(c, "_NET_WM_STATE_SKIP_PAGER")});
    xcb_flush(c);
}

bool X11Desktop::placeWindows(const std::vector<WindowPlace> &places)
{
    return x11::placeWindows(places);
}

QRect X11Desktop::workArea() const
{
    return workArea(QGuiApplication::primaryScreen());
}

QRect X11Desktop::workArea(const QScreen *screen) const
{
    return x11::workArea(screen, compositorUsableAreas());
}

void X11Desktop::watchScreens(QObject *context, const std::function<void()> &changed)
{
    Desktop::watchScreens(context, changed);
    watchWorkArea(context, changed);
}

void X11Desktop::prepareNotificationWindow(QWidget *window)
{
    if (!window) return;
    // Pop-ups are unmanaged, as notification daemons' are: the server maps, moves and sizes them at
    // once, where a window manager would reparent each one and answer each step of its animation with
    // round trips of its own. They never take the focus, stay out of the task bar, and keep the exact
    // place the program gives them (the X window manager of wlroots' compositors, sway's among them,
    // would centre a managed one and focus it). Qt still writes their type and states, for the tools
    // that read them.
    if (connection()) {
        window->setWindowFlag(Qt::X11BypassWindowManagerHint);
        NotificationStacking::follow(window);
    }
    window->winId();
    if (QWindow *handle = window->windowHandle()) {
        // The toolkit's own window types (QXcbWindow::WindowType); 0x800 is Notification. It writes
        // them with the type its flags give (utility for a tool window) after the chosen one.
        constexpr int Notification = 0x000800;
        handle->setProperty("_q_xcb_wm_window_type", Notification);
        if (QPlatformWindow *native = handle->handle()) native->setWindowFlags(handle->flags());
    }
    setSkipTaskbar(window);
}

TrayHostWatch *X11Desktop::createTrayHostWatch(QObject *parent)
{
    return new XEmbedTrayWatch(QDBusConnection::sessionBus(), parent);
}

qint64 X11Desktop::idleMs() const
{
    return x11::idleMs();
}

ScreenLock *X11Desktop::createScreenLock(QObject *parent)
{
    return new ScreenLock(ScreenLock::Source::Buses, parent);
}

void X11Desktop::setDemandsAttention(QWidget *window, bool on)
{
    x11::setDemandsAttention(window, on);
}

} // namespace platform::x11
