/*
 * Adds sway's own answers to the X11 desktop: focus goes through its IPC socket, and the usable
 * areas are cached between queries.
 */
#include "platform/sway/SwayDesktop.h"

#include "platform/sway/SwayIpc.h"
#include "platform/x11/WindowManager.h"

#include <QWidget>

namespace platform::sway {

bool SwayDesktop::runsHere()
{
    return SwayIpc::available() && x11::windowManagerName() == "wlroots wm";
}

void SwayDesktop::bringForward(QWidget *window)
{
    X11Desktop::bringForward(window);
    if (window) SwayIpc::runCommand("[id=" + QByteArray::number(quint64(window->winId())) + "] focus");
}

std::optional<QList<QRect>> SwayDesktop::compositorUsableAreas() const
{
    // A failed query's empty list is cached too, sparing the next calls its blocking waits.
    if (!m_areasAge.isValid() || m_areasAge.hasExpired(2000)) {
        m_areas = SwayIpc::usableAreas();
        m_areasAge.start();
    }
    return m_areas;
}

} // namespace platform::sway
