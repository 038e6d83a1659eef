#pragma once

#include <QByteArray>

namespace platform::wayland {

// sway's IPC socket ($SWAYSOCK), which its session hands to the programs it starts: commands in
// the command language of sway's configuration, as swaymsg sends them.
class SwayIpc {
public:
    // Whether the session names a sway socket.
    static bool available();
    // Sends the command and leaves sway's answer unread; nothing happens without a socket.
    static void runCommand(const QByteArray &command);
};

} // namespace platform::wayland
