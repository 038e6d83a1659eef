/*
 * Builds the desktop's parts for a native Wayland session: the hot key and the notices work over
 * the session bus, and the window questions go to Qt. What a client cannot do there has a plain
 * answer: setSkipTaskbar() does nothing and placeWindows() returns false. The class keeps no state
 * of its own.
 */
#include "platform/wayland/WaylandDesktop.h"

#include "platform/ScreenLock.h"

#include <QApplication>

#include "platform/SessionEnd.h"
#include "platform/SoundEffectPlayer.h"
#include "platform/portal/PortalHotKey.h"
#include "platform/wayland/NotificationService.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform::wayland {

std::unique_ptr<SoundPlayer> WaylandDesktop::createSoundPlayer()
{
    return std::make_unique<SoundEffectPlayer>();
}

bool WaylandDesktop::windowInFront(const QWidget *window) const
{
    // Qt still counts a minimized window as visible, hence the separate test.
    return window && window->isVisible() && !window->isMinimized() && window->isActiveWindow();
}

GlobalHotKey *WaylandDesktop::createHotKey(QObject *parent)
{
    // No fallback is passed, so without the portal the hot key is unavailable.
    return new portal::PortalHotKey(QDBusConnection::sessionBus(), nullptr, parent);
}

SessionEnd *WaylandDesktop::createSessionEnd(QObject *parent)
{
    return new SessionEnd(parent);
}

void WaylandDesktop::setSkipTaskbar(QWidget *) {}

bool WaylandDesktop::placeWindows(const std::vector<WindowPlace> &)
{
    return false;
}

QRect WaylandDesktop::workArea() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

NoticeService *WaylandDesktop::createNoticeService(QObject *parent)
{
    return new NotificationService(QDBusConnection::sessionBus(), parent);
}

void WaylandDesktop::useActivationToken(const QString &token)
{
    // Qt's xdg-shell takes the variable's token at the next activation of a window, and clears it.
    if (!token.isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
}

ScreenLock *WaylandDesktop::createScreenLock(QObject *parent)
{
    return new ScreenLock(ScreenLock::Source::Buses, parent);
}

void WaylandDesktop::setDemandsAttention(QWidget *window, bool on)
{
    // Without a duration the alert lasts until the window is activated; on == false makes no call.
    if (on && window) QApplication::alert(window);
}

} // namespace platform::wayland
