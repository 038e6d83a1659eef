/*
 * Supplies the toolkit-only behaviour that a desktop class may override, and picks that class from
 * the Qt platform plugin in use. createDesktop() needs the application object to exist, since the
 * plugin's name is known only then.
 */
#include "platform/Desktop.h"

#include "platform/TrayHostWatch.h"
#include "platform/sway/SwayDesktop.h"
#include "platform/wayland/WaylandDesktop.h"
#include "platform/x11/X11Desktop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

QRect Desktop::workArea(const QScreen *screen) const
{
    return screen ? screen->availableGeometry() : workArea();
}

void Desktop::watchScreens(QObject *context, const std::function<void()> &changed)
{
    // Captures by value: the connections outlive this call, and the one for new screens keeps its
    // own copy of the lambda.
    const auto watch = [context, changed](QScreen *screen) {
        QObject::connect(screen, &QScreen::geometryChanged, context, changed);
        QObject::connect(screen, &QScreen::availableGeometryChanged, context, changed);
    };
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    // A new screen is watched before the change is told. Nothing is undone when a screen goes, as
    // its connections end with it.
    QObject::connect(qApp, &QGuiApplication::screenAdded, context, [watch, changed](QScreen *screen) {
        watch(screen);
        changed();
    });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, context, changed);
    QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, context, changed);
}

void Desktop::prepareNotificationWindow(QWidget *window)
{
    setSkipTaskbar(window);
}

QString Desktop::activeWindowCaption() const
{
    const QWidget *active = QApplication::activeWindow();
    // A hidden or minimised window counts as not in front, even if the toolkit still names it as
    // active.
    return active && active->isVisible() && !active->isMinimized() ? active->windowTitle().trimmed() : QString();
}

NoticeService *Desktop::createNoticeService(QObject *)
{
    return nullptr;
}

void Desktop::useActivationToken(const QString &) {}

void Desktop::bringForward(QWidget *window)
{
    if (!window) return;
    window->raise();
    window->activateWindow();
}

TrayHostWatch *Desktop::createTrayHostWatch(QObject *parent)
{
    return new TrayHostWatch(QDBusConnection::sessionBus(), parent);
}

std::unique_ptr<Desktop> createDesktop()
{
    // The plugin is chosen before the application exists (PlatformChoice); the desktop follows it. xcb
    // on XWayland is an X11 desktop (under sway one that also asks sway); without an X display its X calls
    // do nothing.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return std::make_unique<wayland::WaylandDesktop>();
    // Reached only off the Wayland plugins: a sway session with Qt on Wayland has already got
    // WaylandDesktop.
    if (sway::SwayDesktop::runsHere()) return std::make_unique<sway::SwayDesktop>();
    // Also the answer for every remaining plugin, such as offscreen.
    return std::make_unique<x11::X11Desktop>();
}

} // namespace platform
