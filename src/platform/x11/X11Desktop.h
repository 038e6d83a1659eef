#pragma once

#include "platform/Desktop.h"

namespace platform::x11 {

// The desktop of an X11 session (or of XWayland), through the toolkit's xcb connection: extended window
// manager hints (_NET_WM_STATE), a passive key grab on the root window (on a Wayland session the
// shortcuts portal first), and one configure request per window for a batch of moves. Without an X
// display (another platform plugin) the X calls do nothing.
class X11Desktop final : public Desktop {
public:
    std::unique_ptr<SoundPlayer> createSoundPlayer() override;
    bool windowInFront(const QWidget *window) const override;
    GlobalHotKey *createHotKey(QObject *parent) override;
    SessionEnd *createSessionEnd(QObject *parent) override;
    void setSkipTaskbar(QWidget *window) override;
    bool placeWindows(const std::vector<WindowPlace> &places) override;
    QRect workArea() const override;
};

} // namespace platform::x11
