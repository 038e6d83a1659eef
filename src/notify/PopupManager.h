#pragma once

#include "notify/NoticeQueue.h"
#include "notify/NotificationManager.h"
#include "notify/PopupAnimator.h"
#include "notify/PopupGrid.h"
#include "notify/WindowPool.h"
#include "platform/WindowPlace.h"

#include <QElapsedTimer>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <vector>

class QScreen;

namespace notify {

class NotificationWindow;

// The program's own pop-ups: turns notices into pop-up windows stacked from the lower right corner of the
// screen, queues what cannot be shown yet, and drives the animation of all pop-ups on one tick. It joins
// four pieces: the queue's rules (NoticeQueue), the grid of cells on the chosen monitor (PopupGrid), the
// tick (PopupAnimator) and the spare window (WindowPool).
//
// The newest notice is always shown at once: when every cell is taken it takes the cell of the oldest pop-up
// that may give it up (NoticeQueue says which), whose notice waits again, newest first, for a cell to free;
// one pop-up, replacing itself, tells how many notices the flood keeps from the screen. In a flood each cell
// is laid out and mapped once per frame, for the last notice that took it. A timer tries the queue again
// while anything waits. When screens or work areas change, the pop-ups that are up move into the new grid.
class PopupManager : public NotificationManager {
    Q_OBJECT
public:
    explicit PopupManager(platform::Desktop &desktop, QObject *owner = nullptr);
    ~PopupManager() override;

    void notify(const Notice &notice) override;
    bool findPopup(const QString &id) const override;
    void closePopup(const QString &id) override;
    void withdraw(const QString &id) override;
    bool replaceTexts(const QString &id, const QString &title, const QString &text) override;
    void clearQueue() override;
    int popupCount() const override { return m_popupCount; }
    void holdCountdowns(bool held) override;
    bool countdownsHeld() const { return m_held; }
    void setPopupScreen(PopupScreen screen, QWidget *anchor = nullptr) override
    {
        m_grid.setPopupScreen(screen, anchor);
    }
    PopupScreen popupScreen() const { return m_grid.popupScreen(); }
    void setPopupMenu(QMenu *menu) override { m_popupMenu = menu; }
    QMenu *popupMenu() const { return m_popupMenu; }
    bool openNewest() override;
    bool closeNewest() override;

    // Notices waiting to be shown, newest first.
    QList<Notice> queue() const { return m_queue.waiting(); }
    bool findQueued(const QString &id) const { return m_queue.contains(id); }
    // Notices pushed out of the full queue and not reported yet; back to 0 once the report pop-up shows.
    int droppedCount() const { return m_queue.dropped(); }
    // The live pop-ups, the one whose notice was shown first first.
    QList<NotificationWindow *> popups() const;
    // The pop-up that tells how many notices the flood keeps from the screen; null while there is none.
    NotificationWindow *summaryPopup() const;
    // The newest pop-up on screen that is not shrinking away, if any.
    NotificationWindow *newestPopup() const;
    // Whether a pop-up holds the cell of row and column (1-based), and how many cells are held.
    bool cellTaken(int row, int column) const { return m_grid.taken(row, column); }
    int takenCells() const { return m_grid.takenCount(); }
    // The area pop-ups are placed in, and its monitor.
    QRect workArea() const { return m_grid.workArea(); }
    QScreen *gridScreen() const { return m_grid.screen(); }
    // Moves the pop-ups that are up into the grid of the current work area; what no longer fits
    // waits in the queue again. Runs by itself when screens or work areas change.
    void relayout();

    // The hidden window the next notice takes; null while there is none.
    NotificationWindow *sparePopup() const { return m_pool.spare(); }
    void prepareSpare() { m_pool.prepare(); }
    bool spareTimerRunning() const { return m_pool.timerRunning(); }

    // With manual ticks, no timer runs: animationTick and queueTick are called by the owner
    // (used to step the animation deterministically).
    void setManualTicks(bool manual);
    bool tickRunning() const { return m_animator.running(); }
    bool queueTimerRunning() const { return m_queueTimer.isActive(); }
    // One animation tick for every pop-up.
    void animationTick();
    // The queue timer's tick: shows queued notices while there is room.
    void queueTick() { showQueued(); }

private:
    // A pop-up and its notice's place in the order of arrival.
    struct Shown {
        QPointer<NotificationWindow> window;
        quint64 order = 0;
    };

    void showNotice(const Notice &notice, quint64 order);
    // The notice takes the cell of the pop-up m_popups[index], whose notice waits again.
    void replace(qsizetype index, const Notice &notice, quint64 order);
    // Whether each pop-up may give its cell up to a newer notice; sparingNewest: not the newest either.
    QList<bool> replaceable(bool sparingNewest) const;
    // The summary shows the count of notices the flood keeps from the screen.
    void updateSummary();
    // Lays out and maps the cells that new notices took since the last frame.
    void scheduleSync();
    void sync();
    void prepare(NotificationWindow *form, const Notice &notice);
    bool hasPopupWithId(const QString &id) const;
    // Shows waiting notices, then the report of the dropped ones, while cells are free.
    void showQueued();
    // Tells of a changed count of dropped notices, and runs the queue timer while anything waits.
    void queueChanged();
    void scheduleRelayout();
    void placeCollected();
    NotificationWindow *createWindow();
    // Gives the pop-up's cell back; false when it held none.
    bool releaseCell(NotificationWindow *form);
    void popupClosed(NotificationWindow *form);
    void popupDiscarded(NotificationWindow *form);

    NoticeQueue m_queue;
    int m_reportedDropped = 0; // droppedCount as last told
    PopupGrid m_grid;
    PopupAnimator m_animator;
    WindowPool m_pool;
    QTimer m_queueTimer;
    QTimer m_syncTimer;
    QElapsedTimer m_sinceSync;
    QList<Shown> m_popups; // the one whose notice was shown first first
    int m_summaryCount = 0;
    QPointer<QMenu> m_popupMenu;
    int m_popupCount = 0;
    bool m_held = false;
    bool m_inTick = false;
    bool m_cellFreed = false; // a pop-up gave its cell up during this tick
    bool m_relayoutPending = false;
    // A tick collects the moves of the shown pop-ups and places them together.
    std::vector<platform::WindowPlace> m_places;
};

} // namespace notify
