/*
 * Settles, before QApplication exists, whether to draw in software or leave the drawing to Qt.
 * current() gathers the facts, choose() ranks them without touching the process, apply() acts on
 * the result, and started() takes the environment change back once Qt has read it.
 */
#include "platform/DrawingChoice.h"

#include "platform/PlatformChoice.h"
#include "platform/x11/DisplayProbe.h"

#include <QDir>
#include <QLoggingCategory>
#include <QQuickWindow>

namespace platform {
namespace {

// The threshold is warning, so log() writes its line only when information is enabled for this
// category.
Q_LOGGING_CATEGORY(lcDrawing, "velmora.platform", QtWarningMsg)

bool hasRenderNode()
{
    // Render nodes are device files, which QDir lists only with the System filter.
    return !QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty();
}

} // namespace

// The first rule that matches wins, so a renderer the user named beats LIBGL_ALWAYS_SOFTWARE, and
// that beats the probe. With QSG_RHI_BACKEND=vulkan and LIBGL_ALWAYS_SOFTWARE=1, software stays
// false: openGl here means that Qt's own choice is kept.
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
    // A display that could not be asked changes nothing; only a definite no leads to software.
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
    // With one of these set, choose() answers before it looks at directRendering, so the display
    // is not asked.
    const bool decided = !d.quickBackend.isEmpty() || !d.rhiBackend.isEmpty() || d.platformArg;
    if (!decided && d.platform == "xcb") d.directRendering = x11::directRendering();
    if (!decided && d.platform == "wayland") d.directRendering = hasRenderNode();
    return d;
}

DrawingChoice DrawingChoice::apply(int argc, char **argv)
{
    DrawingChoice choice = choose(current(argc, argv));
    if (!choice.software) return choice;
    // Has to come before the first Quick window is made, as the graphics API cannot change
    // afterwards.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // A value that is already set stays, and setGlIntegration stays false, so started() does not
    // remove what the user chose.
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
