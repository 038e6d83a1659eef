#pragma once

#include "platform/Desktop.h"

namespace platform::wayland {

// The desktop of a native Wayland session, the user's explicit choice (PlatformChoice takes XWayland
// where it can). A Wayland client cannot place its windows nor keep them out of the task bar: the
// notices go to the desktop's notification service, the hot key to the shortcuts portal, and a later
// start's activation token lets the window come forward.
class WaylandDesktop final : public Desktop {
public:
    std::unique_ptr<SoundPlayer> createSoundPlayer() override;
    bool windowInFront(const QWidget *window) const override;
    GlobalHotKey *createHotKey(QObject *parent) override;
    SessionEnd *createSessionEnd(QObject *parent) override;
    void setSkipTaskbar(QWidget *window) override;
    bool placeWindows(const std::vector<WindowPlace> &places) override;
    QRect workArea() const override;
    NoticeService *createNoticeService(QObject *parent) override;
    void useActivationToken(const QString &token) override;
};

} // namespace platform::wayland
