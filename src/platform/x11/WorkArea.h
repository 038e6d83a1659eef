#pragma once

#include <QList>
#include <QObject>
#include <QRect>

#include <functional>
#include <optional>

class QScreen;

namespace platform::x11 {

// The work area of screen, in the toolkit's coordinates: the monitor less the struts of the windows the
// window manager lists (the toolkit gives the whole screen as available with more than one monitor),
// and with one monitor less what the toolkit's own available geometry leaves out too. usableAreas: the
// areas a compositor leaves to windows beside the struts (none: the struts are all there is), in root
// pixels; each one over the monitor narrows it. The screen's available geometry without an X display
// or without a window manager's list and such areas.
QRect workArea(const QScreen *screen, const std::optional<QList<QRect>> &usableAreas = std::nullopt);

// Calls changed when the window manager announces a new work area (_NET_WORKAREA on the root window),
// once per burst, after the toolkit has seen the event too; until context is destroyed.
void watchWorkArea(QObject *context, std::function<void()> changed);

} // namespace platform::x11
