#pragma once

#include <QByteArray>
#include <QString>

namespace platform::x11 {

// Whether the X server of display accepts a connection from this process, as the toolkit's xcb plugin
// would make it (the same authority file); before the application exists. why: the refusal, for the log.
bool displayOpens(const QByteArray &display, QString *why = nullptr);

} // namespace platform::x11
