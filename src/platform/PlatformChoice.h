#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Which of Qt's platform plugins the program runs on, decided once before QApplication exists. On a
// Wayland session with XWayland the program takes xcb unless the user chose a platform: a Qt 6.4 window
// cannot place itself in a corner of a Wayland screen nor stay out of the task bar, and the X grab and
// the window manager's hints work there. Native Wayland stays possible as the user's choice.
class PlatformChoice {
public:
    // What the session offers and what the user asked for, as the environment and the command line say.
    struct Session {
        QByteArray qpaPlatform;    // QT_QPA_PLATFORM
        QByteArray platformArg;    // the value of a -platform option; empty without one
        QByteArray sessionType;    // XDG_SESSION_TYPE
        QByteArray waylandDisplay; // WAYLAND_DISPLAY
        QByteArray x11Display;     // DISPLAY
        // Whether DISPLAY's server takes the program's connection (GNOME's XWayland refuses it without the
        // session's XAUTHORITY); asked only on a Wayland session whose choice it decides.
        bool x11DisplayOpens = true;
        QString x11Refusal;
    };

    // The plugin to set; empty leaves Qt's own choice (the user's, or Qt's default).
    QByteArray platform;
    // Why, in a sentence for the log.
    QString reason;
    // Native Wayland because the session's X display refused the program: said as a warning.
    bool fallback = false;

    static PlatformChoice choose(const Session &session);
    // The session of this process: its environment and argv.
    static Session current(int argc, char **argv);

    // Chooses for this process and sets QT_QPA_PLATFORM when the program picks the plugin.
    static PlatformChoice apply(int argc, char **argv);
    // Logs the choice once (velmora.platform, information; a fallback as a warning), naming the plugin Qt
    // loaded.
    void log() const;
};

} // namespace platform
