/*
 * Gathers the environment and command line into a Session, derives a plugin and a reason from it,
 * and writes the plugin to QT_QPA_PLATFORM. choose() works on its argument alone, while current()
 * does the reading and, where it matters, the trial connection to the X display. apply() has to
 * run before the application object exists, because Qt reads the variable while building it; log()
 * belongs after that, since it asks Qt for the loaded plugin's name.
 */
#include "platform/PlatformChoice.h"

#include "platform/x11/DisplayProbe.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <cstring>

namespace platform {
namespace {

// With this threshold the information messages stay hidden unless logging rules enable them, so by
// default log() shows only the fallback.
Q_LOGGING_CATEGORY(lcPlatformChoice, "velmora.platform", QtWarningMsg)

bool isWaylandSession(const PlatformChoice::Session &s)
{
    // Either sign is enough: with XDG_SESSION_TYPE unset, a WAYLAND_DISPLAY still makes it a
    // Wayland session.
    return s.sessionType == "wayland" || !s.waylandDisplay.isEmpty();
}

} // namespace

PlatformChoice PlatformChoice::choose(const Session &session)
{
    // The option goes before the variable, as in Qt itself. Both cases leave platform empty, so
    // apply() does not touch the environment.
    if (!session.platformArg.isEmpty())
        return {{}, QStringLiteral("chosen with -platform %1").arg(QString::fromLocal8Bit(session.platformArg))};
    if (!session.qpaPlatform.isEmpty())
        return {{}, QStringLiteral("chosen with QT_QPA_PLATFORM=%1").arg(QString::fromLocal8Bit(session.qpaPlatform))};
    if (!isWaylandSession(session)) return {{}, QStringLiteral("an X11 session")};
    // Has to stand before the xcb case, which looks only at whether DISPLAY is set. The last value
    // sets fallback.
    if (!session.x11Display.isEmpty() && !session.x11DisplayOpens)
        return {QByteArrayLiteral("wayland"),
                QStringLiteral("a Wayland session whose X display %1 cannot be opened (%2; is XAUTHORITY missing?): "
                               "the program runs on native Wayland, its notices go to the desktop's notification "
                               "service")
                    .arg(QString::fromLocal8Bit(session.x11Display), session.x11Refusal),
                true};
    if (!session.x11Display.isEmpty())
        return {QByteArrayLiteral("xcb"),
                QStringLiteral("a Wayland session with XWayland (DISPLAY=%1): on X11 the pop-ups stay in the corner "
                               "and on top, and the window manager's hints hold; QT_QPA_PLATFORM=wayland chooses "
                               "native Wayland")
                    .arg(QString::fromLocal8Bit(session.x11Display))};
    return {QByteArrayLiteral("wayland"),
            QStringLiteral("a Wayland session without XWayland: notices go to the desktop's notification service")};
}

PlatformChoice::Session PlatformChoice::current(int argc, char **argv)
{
    // The values follow the order of the members in Session. x11DisplayOpens starts as true, so a
    // display that was not tried does not count as refused.
    Session s{qgetenv("QT_QPA_PLATFORM"),
              {},
              qgetenv("XDG_SESSION_TYPE"),
              qgetenv("WAYLAND_DISPLAY"),
              qgetenv("DISPLAY"),
              true,
              {}};
    // Qt takes "-platform name" and "--platform name" alike.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            s.platformArg = QByteArray(argv[i + 1]);
    // Only where it decides: a connection more at start is all it costs.
    if (s.platformArg.isEmpty() && s.qpaPlatform.isEmpty() && isWaylandSession(s) && !s.x11Display.isEmpty())
        s.x11DisplayOpens = x11::displayOpens(s.x11Display, &s.x11Refusal);
    return s;
}

PlatformChoice PlatformChoice::apply(int argc, char **argv)
{
    PlatformChoice choice = choose(current(argc, argv));
    if (!choice.platform.isEmpty()) qputenv("QT_QPA_PLATFORM", choice.platform);
    return choice;
}

void PlatformChoice::log() const
{
    if (fallback) {
        qCWarning(lcPlatformChoice, "Platform %s: %s", qPrintable(QGuiApplication::platformName()), qPrintable(reason));
        return;
    }
    qCInfo(lcPlatformChoice, "Platform %s: %s", qPrintable(QGuiApplication::platformName()), qPrintable(reason));
}

} // namespace platform
