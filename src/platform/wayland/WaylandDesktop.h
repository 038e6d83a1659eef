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
    // A Wayland client is not told of the session's input: the operator never counts as away by idle
    // time there, only by the screen lock.
    qint64 idleMs() const override { return -1; }
    ScreenLock *createScreenLock(QObject *parent) override;
    // The compositor's own way of asking for attention (the toolkit's alert).
    void setDemandsAttention(QWidget *window, bool on) override;
    NoticeService *createNoticeService(QObject *parent) override;
    void useActivationToken(const QString &token) override;
};

} // namespace platform::wayland
