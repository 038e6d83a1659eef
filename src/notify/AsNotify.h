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

namespace platform {
class ISoundPlayer;
}

// A colour as the settings and the web page give it: red in the low byte, then green, then blue.
using TColor = qint32;

class TNotifyForm;

// One notice waiting in the queue.
struct ANotifyPaket {
    QString Title;
    QString Mesaj;
    QString ID;
    int Delay = 0;
    TColor StartColor = 0;
    TColor EndColor = 0;
    bool ShowPopup = false;
    QString SoundRES;
    // Queued while the limit of open pop-ups left room: it waits for a free cell alone.
    bool ForCell = false;
};

// Screen grid shared by every manager of the process: true while a pop-up occupies the cell.
// Row 1 is the bottom row, column 1 the rightmost column; index (row - 1) * 64 + (col - 1).
constexpr int NotifyGridSize = 64;
extern std::array<bool, NotifyGridSize * NotifyGridSize> NotifyGrid;

// Turns notices into pop-up windows stacked from the lower right corner of the screen, queues what
// cannot be shown yet, and drives the animation of all pop-ups with one 20 ms tick.
//
// The queue is bounded so that a flood never buries the newest notice: it holds at most MaxQueued
// notices, a new one that finds it full pushes the oldest out, and once the queue has drained a
// pop-up tells how many were dropped. A notice that waits for a free cell alone is shown as soon as
// a pop-up gives its cell up; one that waits because of MaxNotify waits for the queue timer.
class TAsNotify : public QObject {
    Q_OBJECT
public:
    // About one screen of pop-ups (49 cells at 1920 x 1080, 25 at 1366 x 768): a notice pushed
    // after a flood is on screen within two display cycles.
    static constexpr int MaxQueued = 40;
    // The pop-up that reports dropped notices.
    static constexpr int DroppedReportDelay = 300000;
    static QString DroppedReportTitle() { return QStringLiteral("Velmora Alarm"); }
    static QString DroppedReportText(int count) { return QStringLiteral("%1 bildirim gösterilemedi").arg(count); }

    explicit TAsNotify(QObject *owner = nullptr);
    ~TAsNotify() override;

    void Notify(const QString &Title, const QString &Mesaj, const QString &ID, int Delay, TColor AStartColor,
                TColor AEndColor, bool ShowPopup, const QString &SoundRES);
    bool FindPopup(const QString &ID) const;
    void ClosePopup(const QString &ID);
    void NotifyListClear();

    int NotifyWidth() const { return FNotifyWidth; }
    void setNotifyWidth(int w) { FNotifyWidth = w > 0 ? w : 1; }
    int NotifyHeight() const { return FNotifyHeight; }
    void setNotifyHeight(int h) { FNotifyHeight = h > 0 ? h : 1; }
    TColor StartColor() const { return FStartColor; }
    void setStartColor(TColor c) { FStartColor = c; }
    TColor EndColor() const { return FEndColor; }
    void setEndColor(TColor c) { FEndColor = c; }
    QMenu *PopupMenu() const { return FPopupMenu; }
    void setPopupMenu(QMenu *menu) { FPopupMenu = menu; }
    int MaxNotify() const { return FMaxNotify; }
    void setMaxNotify(int m) { FMaxNotify = m; }
    int NotifyCount() const { return FNotifyCount; }
    void setNotifyCount(int n) { FNotifyCount = n; }

    // Notices waiting to be shown, oldest first.
    const QList<ANotifyPaket> &Queue() const { return FNotifyPList; }
    bool FindQueued(const QString &ID) const;
    // Notices pushed out of the full queue and not reported yet; back to 0 once the report pop-up shows.
    int DroppedCount() const { return FDroppedCount; }
    // The live pop-ups, oldest first.
    QList<TNotifyForm *> Popups() const;

    // The size of the area pop-ups are placed in; the primary screen's work area unless overridden.
    QSize WorkArea() const;
    void setWorkAreaOverride(std::optional<QSize> size) { FWorkAreaOverride = size; }

    // Where sound resources are played; replaceable so that what is played can be observed.
    void setSoundPlayer(std::unique_ptr<platform::ISoundPlayer> player);

    // With manual ticks, no timer runs: MMTimerProc and QueueTimerTimer are called by the owner
    // (used to step the animation deterministically).
    void setManualTicks(bool manual);
    bool TickRunning() const { return FTickTimer.isActive(); }
    bool QueueTimerRunning() const { return FQueueTimer.isActive(); }

    // One animation tick for every pop-up.
    void MMTimerProc();
    // The queue timer's tick: shows queued notices while there is room.
    void QueueTimerTimer();

Q_SIGNALS:
    void OnNotify(const QString &ATitle, const QString &AMesaj, const QString &ID, int ADelay, TColor AStartColor,
                  TColor AEndColor, bool AShowPopup, const QString &ASoundRES);
    void OnAsNotifyClick(QObject *Sender, const QString &ClickID);
    // NotifyCount has changed (a pop-up was created or has closed).
    void NotifyCountChanged(int count);
    void DroppedCountChanged(int count);

private:
    friend class TNotifyForm;

    bool ShowNotify(const QString &Title, const QString &Mesaj, const QString &ID, int Delay, TColor AStartColor,
                    TColor AEndColor, bool ShowPopup);
    bool HasRoom() const;
    bool HasPopupWithId(const QString &ID) const;
    void ShowQueued(bool cellFreed);
    void SetDroppedCount(int count);
    void UpdateQueueTimer();
    std::optional<std::pair<int, int>> FreeCell() const;
    void StartMMTimer();
    void StopMMTimer();
    void PopupClosed(TNotifyForm *form);

    TColor FStartColor = 15921131;
    TColor FEndColor = 12093776;
    bool FInProcess = false;
    bool FCellFreed = false; // a pop-up gave its cell up during this tick
    int FNotifyHeight = 150;
    int FNotifyWidth = 150;
    QPointer<QMenu> FPopupMenu;
    int FMaxNotify = -1;
    int FNotifyCount = 0;
    int FDroppedCount = 0;
    QList<ANotifyPaket> FNotifyPList;
    QTimer FQueueTimer;
    QTimer FTickTimer;
    bool FManualTicks = false;
    QList<QPointer<TNotifyForm>> FPopups;
    std::optional<QSize> FWorkAreaOverride;
    std::unique_ptr<platform::ISoundPlayer> FSoundPlayer;
};
