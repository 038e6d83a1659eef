#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// How the windows and the pages are drawn, decided once before QApplication exists. A display that
// offers no direct rendering (a virtual or remote X server, a machine without a GPU driver) gives
// OpenGL only through Mesa's software rasteriser: there the engine's GPU compositing and Qt's OpenGL
// window drawing cost more than drawing in software (the first drawing of the maximised window held
// the event loop for over 100 ms while the rasteriser compiled its shaders, and its libraries took
// tens of megabytes). The program then draws with Qt Quick's software renderer, and the engine
// composites in software, as Chromium does on such machines. Elsewhere Qt's choice stays.
class DrawingChoice {
public:
    struct Display {
        QByteArray quickBackend;  // QT_QUICK_BACKEND, or the older QMLSCENE_DEVICE
        QByteArray rhiBackend;    // QSG_RHI_BACKEND
        QByteArray softwareGl;    // LIBGL_ALWAYS_SOFTWARE
        QByteArray platform;      // the platform plugin Qt will load ("xcb", "wayland", ...)
        bool platformArg = false; // the platform was chosen with -platform on the command line
        // The X server offers DRI3, DRI2 or NVIDIA's GLX, or a Wayland session has a render node;
        // unknown when the display could not be asked.
        std::optional<bool> directRendering;
    };

    bool software = false;
    // Why, in a sentence for the log.
    QString reason;
    // apply set QT_XCB_GL_INTEGRATION for Qt's start.
    bool setGlIntegration = false;

    static DrawingChoice choose(const Display &display);
    // The display of this process: its environment (read after PlatformChoice::apply) and, on X11,
    // what the X server says in one round trip on a connection of its own.
    static Display current(int argc, char **argv);
    // Chooses for this process. Drawing in software, it sets Qt Quick's renderer and keeps Qt's xcb
    // plugin from loading OpenGL at all (the rasteriser's libraries would be mapped for nothing).
    static DrawingChoice apply(int argc, char **argv);
    // Once QApplication exists: what apply set in the environment for Qt goes again, so that the
    // programs the user opens from the program do not inherit it.
    void started() const;
    // Logs the choice (velmora.platform, information).
    void log() const;
};

} // namespace platform
