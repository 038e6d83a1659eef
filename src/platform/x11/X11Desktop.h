#pragma once

#include "platform/Desktop.h"

#include <QList>

#include <optional>

namespace platform::x11 {

// The desktop of an X11 session (or of XWayland), through the toolkit's xcb connection. Each concern has
// a file of its own in x11/: the window states (WindowState), the work area from the struts (WorkArea),
// where notifications go in the stack (Stacking), batched placement (Placement), the idle time
// (IdleTime), urgency (Urgency), the hot key as a passive key grab (KeyGrab; on a Wayland session the
// shortcuts portal first) and the XEmbed tray (XEmbedTrayWatch). Without an X display (another platform
// plugin) the X calls do nothing.
class X11Desktop : public Desktop {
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
    // An unmanaged window of type _NET_WM_WINDOW_TYPE_NOTIFICATION, skipping the task bar and the pager.
    void prepareNotificationWindow(QWidget *window) override;
    // The XEmbed tray manager as well as the session bus's StatusNotifier watcher.
    TrayHostWatch *createTrayHostWatch(QObject *parent) override;

protected:
    // The areas the compositor behind XWayland leaves to windows, where its panels are none of X's windows
    // (no struts), in root pixels; none (the default) where the struts tell it all.
    virtual std::optional<QList<QRect>> compositorUsableAreas() const { return std::nullopt; }
};

} // namespace platform::x11
