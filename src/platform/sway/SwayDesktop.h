#pragma once

#include "platform/x11/X11Desktop.h"

#include <QElapsedTimer>

namespace platform::sway {

// The program on XWayland under sway: an X11 desktop whose window manager is sway's ("wlroots wm"), with
// what X does not tell there asked through sway's IPC socket. sway's bars are Wayland surfaces, of which
// XWayland has no struts: the work area is also each output's usable area as sway gives it. And an X
// window's own activation request only marks it urgent there (sway's default focus_on_window_activation):
// the program asks sway itself to focus the window the user asked for, as a key binding would.
class SwayDesktop final : public x11::X11Desktop {
public:
    // Whether this session is one: sway's socket is named and sway's X window manager runs.
    static bool runsHere();

    void bringForward(QWidget *window) override;

protected:
    // Asked again once two seconds old: a bar that comes or changes is seen at the next placing of
    // pop-ups after that.
    std::optional<QList<QRect>> compositorUsableAreas() const override;

private:
    mutable QList<QRect> m_areas;
    mutable QElapsedTimer m_areasAge;
};

} // namespace platform::sway
