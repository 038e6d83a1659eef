#pragma once

#include "platform/Desktop.h"

namespace platform::x11 {

// The desktop of an X11 session (or of XWayland), through the toolkit's xcb connection: extended window
// manager hints (_NET_WM_STATE, the struts of the work area), the screen-saver extension's idle time, a
// passive key grab on the root window (on a Wayland session the shortcuts portal first), and one configure
// request per window for a batch of moves. Without an X display (another platform plugin) the X calls do
// nothing.
class X11Desktop final : public Desktop {
public:
    std::unique_ptr<SoundPlayer> createSoundPlayer() override;
    bool windowInFront(const QWidget *window) const override;
    GlobalHotKey *createHotKey(QObject *parent) override;
    SessionEnd *createSessionEnd(QObject *parent) override;
    void setSkipTaskbar(QWidget *window) override;
    bool placeWindows(const std::vector<WindowPlace> &places) override;
    QRect workArea() const override;
    qint64 idleMs() const override;
    ScreenLock *createScreenLock(QObject *parent) override;
    void setDemandsAttention(QWidget *window, bool on) override;
    // From the struts of the windows the window manager lists, where the toolkit gives the whole
    // screen as available (with more than one monitor).
    QRect workArea(const QScreen *screen) const override;
    // Also when the window manager announces a new work area (_NET_WORKAREA on the root window).
    void watchScreens(QObject *context, const std::function<void()> &changed) override;
    // _NET_WM_WINDOW_TYPE_NOTIFICATION, skipping the task bar and the pager.
    void prepareNotificationWindow(QWidget *window) override;
    // On sway also through its IPC: an XWayland window's own activation request only marks it urgent there.
    void bringForward(QWidget *window) override;
    // The XEmbed tray manager as well as the session bus's StatusNotifier watcher.
    TrayHostWatch *createTrayHostWatch(QObject *parent) override;
};

} // namespace platform::x11
