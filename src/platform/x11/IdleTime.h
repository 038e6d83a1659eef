#pragma once

#include <QtGlobal>

namespace platform::x11 {

// Milliseconds since the session's last keyboard or mouse input, from the X server's screen-saver
// extension; -1 without an X display or the extension.
qint64 idleMs();

} // namespace platform::x11
