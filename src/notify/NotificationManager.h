#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "notify/Notice.h"
#include "notify/PopupScreen.h"
#include "platform/WindowPlace.h"

class QScreen;
class QShortcut;
class QWidget;

namespace platform {
class Desktop;
class NoticeService;
class SoundPlayer;
} // namespace platform

namespace notify {

class NotificationWindow;

// One notice waiting in the queue.
struct QueuedNotice : Notice {
    // Queued while the limit of open pop-ups left room: it waits for a free cell alone.
    bool forCell = false;
};

// Turns notices into pop-up windows stacked from the lower right corner of the screen, queues what
// cannot be shown yet, and drives the animation of all pop-ups with one 20 ms tick.
//
// The queue is bounded so that a flood never buries the newest notice: it holds at most MaxQueued
// notices, a new one that finds it full pushes the oldest out, and once the queue has drained a
// pop-up tells how many were dropped. The program's own notices about itself (Notice::neverDropped) are never
// pushed out: the page's notices make way for them. A notice that waits for a free cell alone is shown as soon as
// a pop-up gives its cell up; one that waits because of maxPopups waits for the queue timer.
//
// The cells of the screen are the manager's own: row 1 is the bottom row, column 1 the rightmost,
// measured from the lower right corner of the chosen monitor's work area. The monitor is chosen when
// the first pop-up of an empty grid shows, so that the pop-ups on screen always share one monitor; when
// screens or work areas change, the pop-ups that are up move into the new grid.
//
// Where the desktop has a notification service of its own (native Wayland, where a window cannot place
// itself), the notices go there instead, one each, with the same identifiers and times; a click on one
// is reported as a pop-up's click.
class NotificationManager : public QObject {
    Q_OBJECT
public:
    // About one screen of pop-ups (49 cells at 1920 x 1080, 25 at 1366 x 768): a notice pushed
    // after a flood is on screen within two display cycles.
    static constexpr int MaxQueued = 40;
    // The pop-up that reports dropped notices.
    static constexpr int DroppedReportMs = 300000;
    // Rows and columns beyond these are not used.
    static constexpr int GridSize = 64;
    static QString droppedReportTitle() { return QStringLiteral("Velmora Alarm"); }
    static QString droppedReportText(int count) { return QStringLiteral("%1 bildirim gösterilemedi").arg(count); }

    explicit NotificationManager(platform::Desktop &desktop, QObject *owner = nullptr);
    ~NotificationManager() override;

    void notify(const Notice &notice);
    bool findPopup(const QString &id) const;
    void closePopup(const QString &id);
    // Takes the notice away, on screen and waiting in the queue alike.
    void withdraw(const QString &id);
    // The pop-up (or the waiting notice) with this identifier shows title and text from now on; false when
    // there is none.
    bool replaceTexts(const QString &id, const QString &title, const QString &text);
    void clearQueue();

    int popupWidth() const { return m_popupWidth; }
    void setPopupWidth(int w) { m_popupWidth = w > 0 ? w : 1; }
    int popupHeight() const { return m_popupHeight; }
    void setPopupHeight(int h) { m_popupHeight = h > 0 ? h : 1; }
    Color startColor() const { return m_startColor; }
    void setStartColor(Color c) { m_startColor = c; }
    Color endColor() const { return m_endColor; }
    void setEndColor(Color c) { m_endColor = c; }
    QMenu *popupMenu() const { return m_popupMenu; }
    void setPopupMenu(QMenu *menu) { m_popupMenu = menu; }
    int maxPopups() const { return m_maxPopups; }
    void setMaxPopups(int m) { m_maxPopups = m; }
    int popupCount() const { return m_popupCount; }
    void setPopupCount(int n) { m_popupCount = n; }

    // Notices waiting to be shown, oldest first.
    const QList<QueuedNotice> &queue() const { return m_queue; }
    bool findQueued(const QString &id) const;
    // Notices pushed out of the full queue and not reported yet; back to 0 once the report pop-up shows.
    int droppedCount() const { return m_droppedCount; }
    // The live pop-ups, oldest first.
    QList<NotificationWindow *> popups() const;
    // Whether a pop-up holds the cell of row and column (1-based), and how many cells are held.
    bool cellTaken(int row, int column) const;
    int takenCells() const;

    // The desktop the pop-ups are shown on.
    platform::Desktop &desktop() const { return m_desktop; }
    // The area pop-ups are placed in: the work area of the monitor they show on.
    QRect workArea() const;
    // The monitor pop-ups show on; anchor is the program's window (for PopupScreen::MainWindow).
    PopupScreen popupScreen() const { return m_popupScreen; }
    void setPopupScreen(PopupScreen screen, QWidget *anchor = nullptr);
    // The screen of the pop-ups on screen, or the one the next pop-up will use.
    QScreen *gridScreen() const;
    // Moves the pop-ups that are up into the grid of the current work area; what no longer fits
    // waits in the queue again. Runs by itself when screens or work areas change.
    void relayout();

    // The newest pop-up on screen, if any; opened as a click on it does, or closed.
    NotificationWindow *newestPopup() const;
    bool openNewest();
    bool closeNewest();
    // Keys that reach the newest pop-up from every window of the program, also from a modal dialog
    // (which blocks the other windows' shortcuts): Ctrl+Shift+Enter opens it, Ctrl+Shift+Backspace closes it.
    void installKeys();

    // A hidden pop-up window built in advance, taken by the next notice so that its arrival does not
    // wait for a window to be built; a new one is built a moment after it was taken. Null while there is none.
    NotificationWindow *sparePopup() const;
    // Builds the spare now if there is none (otherwise it comes on its timer).
    void prepareSpare();
    bool spareTimerRunning() const { return m_spareTimer.isActive(); }

    // With manual ticks, no timer runs: animationTick and queueTick are called by the owner
    // (used to step the animation deterministically).
    void setManualTicks(bool manual);
    bool tickRunning() const { return m_tickTimer.isActive(); }
    bool queueTimerRunning() const { return m_queueTimer.isActive(); }

    // While held (nobody at the desk), shown pop-ups do not count their time down; released, each
    // counts again from the start of its time. Pop-ups shown meanwhile wait as well.
    void holdCountdowns(bool held);
    bool countdownsHeld() const { return m_held; }

    // One animation tick for every pop-up.
    void animationTick();
    // The queue timer's tick: shows queued notices while there is room.
    void queueTick();

Q_SIGNALS:
    // A notice was shown or queued.
    void noticeAccepted(const notify::Notice &notice);
    // action: the index of the pop-up's action button that was clicked, -1 for the pop-up itself.
    void popupClicked(QObject *sender, const QString &clickId, int action = -1);
    // The user closed a pop-up with its close image.
    void popupDismissed(const QString &id);
    // popupCount has changed (a pop-up was created or has closed).
    void popupCountChanged(int count);
    void droppedCountChanged(int count);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool showNotice(const Notice &notice);
    bool hasRoom() const;
    bool hasPopupWithId(const QString &id) const;
    void showQueued(bool cellFreed);
    void setDroppedCount(int count);
    // Drops the oldest (or else the newest) waiting notice that may be dropped and counts it; false when every
    // waiting notice is the program's own.
    bool dropOneQueued(bool oldest);
    void updateQueueTimer();
    std::optional<std::pair<int, int>> freeCell() const;
    // The grid's bottom left corner of the cell, where a pop-up grows from.
    QPoint cellBottomLeft(int row, int column) const;
    QScreen *chooseScreen() const;
    void scheduleRelayout();
    void startTick();
    void stopTick();
    void placeCollected();
    NotificationWindow *createWindow();
    NotificationWindow *takeWindow();
    void detach(NotificationWindow *form);
    bool &cell(int row, int column);
    // Gives the pop-up's cell back; false when it held none.
    bool releaseCell(NotificationWindow *form);
    void popupClosed(NotificationWindow *form);
    void popupDiscarded(NotificationWindow *form);

    Color m_startColor = 15921131;
    Color m_endColor = 12093776;
    bool m_inProcess = false;
    std::vector<platform::WindowPlace>
        m_places; // a tick collects the moves of the shown pop-ups and places them together
    std::array<bool, GridSize * GridSize> m_grid{}; // true while a pop-up holds the cell
    bool m_cellFreed = false;                       // a pop-up gave its cell up during this tick
    int m_popupHeight = 150;
    int m_popupWidth = 150;
    QPointer<QMenu> m_popupMenu;
    int m_maxPopups = -1;
    int m_popupCount = 0;
    int m_droppedCount = 0;
    QList<QueuedNotice> m_queue;
    QTimer m_queueTimer;
    QTimer m_tickTimer;
    QTimer m_spareTimer;
    QPointer<NotificationWindow> m_spare;
    bool m_manualTicks = false;
    bool m_held = false;
    QList<QPointer<NotificationWindow>> m_popups;
    PopupScreen m_popupScreen = PopupScreen::Primary;
    QPointer<QWidget> m_anchor;
    mutable QPointer<QScreen> m_gridScreen;
    // The work area of m_areaScreen as last asked of the desktop (which asks the window system), until
    // the screens or work areas change: a flood asks for it with every notice.
    mutable QPointer<QScreen> m_areaScreen;
    mutable std::optional<QRect> m_area;
    bool m_relayoutPending = false;
    bool m_inRelayout = false; // the grid is being filled anew: its monitor stays
    platform::Desktop &m_desktop;
    std::unique_ptr<platform::SoundPlayer> m_soundPlayer;
    platform::NoticeService *m_service = nullptr;
};

} // namespace notify
