#pragma once

#include "platform/WindowPlace.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class QScreen;
class QWidget;

namespace platform {

class GlobalHotKey;
class ScreenLock;
class NoticeService;
class SessionEnd;
class SoundPlayer;
class TrayHostWatch;

// What the program asks of the desktop it runs on. One implementation per kind of desktop session
// (x11/, wayland/; sway/ for the X11 desktop under sway), chosen once at start by createDesktop(); the rest
// of the program sees only this.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Where the program's sounds play.
    virtual std::unique_ptr<SoundPlayer> createSoundPlayer() = 0;
    // The caption of the program's own window that is active; empty while another program's window (or
    // none) has the focus. The toolkit's focus state answers on every platform: Wayland tells no program
    // of other programs' windows.
    virtual QString activeWindowCaption() const;
    // Whether the program's own window is shown and in front.
    virtual bool windowInFront(const QWidget *window) const = 0;
    // The hot key that brings the program back, none registered yet.
    virtual GlobalHotKey *createHotKey(QObject *parent) = 0;
    // Tells of the end of the session or the system.
    virtual SessionEnd *createSessionEnd(QObject *parent) = 0;

    // Keeps a top-level window out of the task bar and the pager; before the window is first shown.
    virtual void setSkipTaskbar(QWidget *window) = 0;
    // Moves and sizes shown top-level windows together, where the toolkit writes once per window. The
    // widgets learn their new geometry as after a move by the window manager. False (nothing done)
    // where the desktop cannot: the caller places them one by one, with the geometry as it is.
    virtual bool placeWindows(const std::vector<WindowPlace> &places) = 0;
    // The primary screen's work area, in the desktop's coordinates.
    virtual QRect workArea() const = 0;

    // Milliseconds since the session's last keyboard or mouse input; -1 where the desktop does not tell.
    virtual qint64 idleMs() const = 0;
    // Tells whether the screen is locked.
    virtual ScreenLock *createScreenLock(QObject *parent) = 0;
    // Asks the window manager to draw attention to the window (task bars flash it), or stops asking.
    virtual void setDemandsAttention(QWidget *window, bool on) = 0;
    // The work area of screen: its geometry less what panels reserve, in the toolkit's coordinates.
    // The screen's available geometry unless the desktop knows better.
    virtual QRect workArea(const QScreen *screen) const;
    // Calls changed (maybe more than once for one change) when a screen comes, goes or changes, or a
    // work area changes; until context is destroyed.
    virtual void watchScreens(QObject *context, const std::function<void()> &changed);
    // Makes a top-level window one of the desktop's notifications, kept out of the task bar and shown
    // above the desktop's windows; before the window is first shown.
    virtual void prepareNotificationWindow(QWidget *window);
    // The desktop's own notification service, which shows the notices where the program's pop-ups cannot
    // be placed; null (the default) where the program shows pop-ups of its own.
    virtual NoticeService *createNoticeService(QObject *parent);
    // A later start's activation token (xdg-activation), which lets the next window activation through
    // the compositor's focus stealing prevention. Ignored where windows come forward without one.
    virtual void useActivationToken(const QString &token);
    // Raises the window and gives it the keyboard, as far as the desktop lets a program do that.
    virtual void bringForward(QWidget *window);
    // Follows whether the session shows a tray icon; before the program's tray icon is made.
    virtual TrayHostWatch *createTrayHostWatch(QObject *parent);
};

// The desktop this session runs on.
std::unique_ptr<Desktop> createDesktop();

} // namespace platform
