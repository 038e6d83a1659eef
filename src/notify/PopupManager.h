#pragma once

#include "notify/NoticeQueue.h"
#include "notify/NotificationManager.h"
#include "notify/PopupAnimator.h"
#include "notify/PopupGrid.h"
#include "notify/WindowPool.h"
#include "platform/WindowPlace.h"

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
// A notice that finds every cell taken waits, and is shown as soon as a pop-up gives its cell up; a timer
// tries again while anything waits. When screens or work areas change, the pop-ups that are up move into
// the new grid.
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

    // Notices waiting to be shown, oldest first.
    const QList<Notice> &queue() const { return m_queue.waiting(); }
    bool findQueued(const QString &id) const { return m_queue.contains(id); }
    // Notices pushed out of the full queue and not reported yet; back to 0 once the report pop-up shows.
    int droppedCount() const { return m_queue.dropped(); }
    // The live pop-ups, oldest first.
    QList<NotificationWindow *> popups() const;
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
    void showNotice(const Notice &notice);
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
    QList<QPointer<NotificationWindow>> m_popups;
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
