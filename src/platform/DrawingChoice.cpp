#include "platform/DrawingChoice.h"

#include "platform/PlatformChoice.h"

#include <QDir>
#include <QLoggingCategory>
#include <QQuickWindow>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

Q_LOGGING_CATEGORY(lcDrawing, "velmora.platform", QtWarningMsg)

// One round trip: the three extensions are asked for together.
std::optional<bool> x11DirectRendering()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return std::nullopt;
    }
    constexpr std::array<const char *, 3> names{"DRI3", "DRI2", "NV-GLX"};
    std::array<xcb_query_extension_cookie_t, names.size()> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_query_extension(c, uint16_t(std::strlen(names[i])), names[i]);
    bool any = false;
    bool answered = false;
    for (const xcb_query_extension_cookie_t cookie : cookies) {
        if (xcb_query_extension_reply_t *reply = xcb_query_extension_reply(c, cookie, nullptr)) {
            answered = true;
            any = any || reply->present;
            std::free(reply);
        }
    }
    xcb_disconnect(c);
    return answered ? std::optional<bool>(any) : std::nullopt;
}

bool hasRenderNode()
{
    return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
}

} // namespace

DrawingChoice DrawingChoice::choose(const Display &d)
{
    const auto openGl = [](const QString &why) { return DrawingChoice{false, why}; };
    const auto software = [](const QString &why) { return DrawingChoice{true, why}; };
    if (!d.quickBackend.isEmpty())
        return openGl(QStringLiteral("chosen with QT_QUICK_BACKEND=%1").arg(QString::fromLocal8Bit(d.quickBackend)));
    if (!d.rhiBackend.isEmpty())
        return openGl(QStringLiteral("chosen with QSG_RHI_BACKEND=%1").arg(QString::fromLocal8Bit(d.rhiBackend)));
    if (!d.softwareGl.isEmpty() && d.softwareGl != "0")
        return software(QStringLiteral("LIBGL_ALWAYS_SOFTWARE is set: drawing in software"));
    if (d.platformArg || (d.platform != "xcb" && d.platform != "wayland"))
        return openGl(QStringLiteral("OpenGL as Qt chooses on %1")
                          .arg(d.platform.isEmpty() ? QStringLiteral("the chosen platform")
                                                    : QString::fromLocal8Bit(d.platform)));
    if (!d.directRendering) return openGl(QStringLiteral("the display's direct rendering is unknown: OpenGL"));
    if (*d.directRendering) return openGl(QStringLiteral("the display renders directly: OpenGL"));
    return software(QStringLiteral("the display has no direct rendering (OpenGL would be Mesa's software "
                                   "rasteriser): drawing in software"));
}

DrawingChoice::Display DrawingChoice::current(int argc, char **argv)
{
    Display d;
    d.quickBackend = qgetenv("QT_QUICK_BACKEND");
    if (d.quickBackend.isEmpty()) d.quickBackend = qgetenv("QMLSCENE_DEVICE");
    d.rhiBackend = qgetenv("QSG_RHI_BACKEND");
    d.softwareGl = qgetenv("LIBGL_ALWAYS_SOFTWARE");
    d.platformArg = !PlatformChoice::current(argc, argv).platformArg.isEmpty();
    // Without QT_QPA_PLATFORM (after the program's own choice) Qt loads xcb on an X11 session.
    d.platform = qgetenv("QT_QPA_PLATFORM").split(':').value(0);
    if (d.platform.isEmpty() && !qEnvironmentVariableIsEmpty("DISPLAY")) d.platform = "xcb";
    const bool decided = !d.quickBackend.isEmpty() || !d.rhiBackend.isEmpty() || d.platformArg;
    if (!decided && d.platform == "xcb") d.directRendering = x11DirectRendering();
    if (!decided && d.platform == "wayland") d.directRendering = hasRenderNode();
    return d;
}

DrawingChoice DrawingChoice::apply(int argc, char **argv)
{
    DrawingChoice choice = choose(current(argc, argv));
    if (!choice.software) return choice;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        choice.setGlIntegration = true;
    }
    return choice;
}

void DrawingChoice::started() const
{
    if (setGlIntegration) qunsetenv("QT_XCB_GL_INTEGRATION");
}

void DrawingChoice::log() const
{
    qCInfo(lcDrawing, "Drawing: %s", qPrintable(reason));
}

} // namespace platform
