#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Where the session bus is, decided once at start, before anything reaches D-Bus. Without an address,
// libdbus and the web engine would start a bus of their own through dbus-launch, which outlives the
// program; the program instead takes the session's socket in $XDG_RUNTIME_DIR when there is one, and
// otherwise an address that fails at once: what wants the session bus (the tray's StatusNotifierItem,
// which falls back to the XEmbed tray) goes without it.
class SessionBus {
public:
    // The address to use: address when it is set; the bus socket in runtimeDirectory when it exists;
    // otherwise unreachableAddress().
    static QByteArray addressFor(const QByteArray &address, const QString &runtimeDirectory);
    // An address no bus can ever be found at: its path lies below a file.
    static QByteArray unreachableAddress();
    // Sets DBUS_SESSION_BUS_ADDRESS to addressFor() the environment's values; logs once (velmora.platform,
    // information) when there is no session bus.
    static void prepareEnvironment();
    // Whether the session has accessibility on, as assistive tools turn it on: the property IsEnabled of
    // org.a11y.Status on the session bus (org.a11y.Bus at /org/a11y/bus), or QT_LINUX_ACCESSIBILITY_ALWAYS_ON.
    // After QApplication; asks the bus once and waits at most a moment.
    static bool accessibilityEnabled();
};

} // namespace platform
