#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform::x11 {

// Probes of an X server before the application exists, each on a connection of its own.

// Whether the X server of display accepts a connection from this process, as the toolkit's xcb plugin
// would make it (the same authority file). why: the refusal, for the log.
bool displayOpens(const QByteArray &display, QString *why = nullptr);

// Whether DISPLAY's server renders directly (it offers DRI3, DRI2 or NVIDIA's GLX), asked in one round
// trip; unknown when it cannot be asked.
std::optional<bool> directRendering();

} // namespace platform::x11
