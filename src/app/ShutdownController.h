#pragma once

#include <QObject>

namespace app {

// What the shutdown needs of the main window and its parts.
class ShutdownHost {
public:
    virtual ~ShutdownHost() = default;
    // Asks every page whether it may go, as closing its browser would (a page's beforeunload handler may
    // ask the user); the answer comes as ShutdownController::pagesMayClose or pageStays. False when there
    // is no page to ask (neither is then to be expected).
    virtual bool askPagesToClose() = 0;
    virtual void showWindow() = 0;
    virtual int childWindowCount() const = 0;
    // Asks the child windows to close; each one that goes calls ShutdownController::childWindowGone.
    virtual void closeChildWindows() = 0;
    virtual void closeDevToolsPanel() = 0;
    // Starts closing every browser; false when there is none (ShutdownController::browsersClosed is
    // then not to be expected).
    virtual bool closeBrowsers() = 0;
    virtual void hideWindow() = 0;
    virtual int notificationCount() const = 0;
    // Drops the notices that wait for a place on the screen.
    virtual void clearNotificationQueue() = 0;
    virtual void quit() = 0;
};

// The program's end, in order: the user's "Kapat" first asks the pages whether they may go (a page that
// stays calls the end off and the window comes forward); once decided (or at once for the end of the
// session and SIGTERM), the child windows close first, then the DevTools panel and every browser; when the last browser
// is gone the pop-ups still on screen shrink away and the program quits. Closing the window before that only hides it
// in the tray.
class ShutdownController : public QObject {
    Q_OBJECT
public:
    enum class Phase { Running, AskingPages, ClosingChildren, ClosingBrowsers, WaitingForNotifications, Finished };
    Q_ENUM(Phase)

    explicit ShutdownController(ShutdownHost *host, QObject *parent = nullptr);

    Phase phase() const { return m_phase; }
    // The user or the session asked the program to end: from then on the child windows are being closed
    // and no new one is to be made.
    bool exitRequested() const { return m_phase >= Phase::ClosingChildren; }
    // The browsers are being closed (their events are no longer handled).
    bool closingBrowsers() const { return m_phase >= Phase::ClosingBrowsers; }

    // Begins the shutdown; the first step runs from the event loop. While the pages are being asked, it
    // goes on without their answer.
    void requestExit();
    // The user's "Kapat": the pages are asked first, then the shutdown begins as requestExit's.
    void requestClose();
    // The same shutdown, after which the program starts again (restartRequested()); nothing happens once
    // the program is ending already, and a later requestExit calls the restart off, so a restart never
    // follows the user's own "Kapat" or the end of the session.
    void requestRestart();
    bool restartRequested() const { return m_restart; }
    // The window's close: hides to the tray while running, else carries the shutdown one step on.
    // Returns true when the window is to be hidden only (the program keeps running).
    bool windowCloseRequested();

    // Reports of the parts.
    void pagesMayClose();
    // A page stays (the user chose to stay on it): the program keeps running.
    void pageStays();
    void childWindowGone();
    void browsersClosed();
    void notificationCountChanged();

private:
    void begin();
    void advance();

    ShutdownHost *m_host;
    Phase m_phase = Phase::Running;
    bool m_restart = false;
};

} // namespace app
