#include "platform/Desktop.h"

#include "platform/wayland/WaylandDesktop.h"
#include "platform/x11/X11Desktop.h"

#include <QApplication>
#include <QWidget>

namespace platform {

QString Desktop::activeWindowCaption() const
{
    const QWidget *active = QApplication::activeWindow();
    return active && active->isVisible() && !active->isMinimized() ? active->windowTitle().trimmed() : QString();
}

NoticeService *Desktop::createNoticeService(QObject *)
{
    return nullptr;
}

void Desktop::useActivationToken(const QString &) {}

std::unique_ptr<Desktop> createDesktop()
{
    // The plugin is chosen before the application exists (PlatformChoice); the desktop follows it. xcb
    // on XWayland is an X11 desktop; without an X display its X calls do nothing.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return std::make_unique<wayland::WaylandDesktop>();
    return std::make_unique<x11::X11Desktop>();
}

} // namespace platform
