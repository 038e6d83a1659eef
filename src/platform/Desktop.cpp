#include "platform/Desktop.h"

#include "platform/x11/X11Desktop.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

QRect Desktop::workArea(const QScreen *screen) const
{
    return screen ? screen->availableGeometry() : workArea();
}

void Desktop::watchScreens(QObject *context, const std::function<void()> &changed)
{
    const auto watch = [context, changed](QScreen *screen) {
        QObject::connect(screen, &QScreen::geometryChanged, context, changed);
        QObject::connect(screen, &QScreen::availableGeometryChanged, context, changed);
    };
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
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

std::unique_ptr<Desktop> createDesktop()
{
    // X11 is the one kind of session there is so far; without an X display its calls do nothing.
    return std::make_unique<x11::X11Desktop>();
}

} // namespace platform
