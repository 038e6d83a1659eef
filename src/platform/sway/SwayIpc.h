#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>

namespace platform::sway {

// sway's IPC socket ($SWAYSOCK), which its session hands to the programs it starts: commands in
// the command language of sway's configuration, as swaymsg sends them.
class SwayIpc {
public:
    // Whether the session names a sway socket.
    static bool available();
    // Sends the command and leaves sway's answer unread; nothing happens without a socket.
    static void runCommand(const QByteArray &command);
    // The usable area of each output that shows a workspace (its rect less the bars and other panels
    // that reserve an edge), in the layout's coordinates, which are XWayland's root coordinates; none
    // without an answer. Waits for sway's answer, a local round trip.
    static QList<QRect> usableAreas();
};

} // namespace platform::sway
