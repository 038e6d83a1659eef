#include "notify/AsNotify.h"

#include "notify/NotifyForm.h"
#include "platform/SoundPlayer.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

std::array<bool, NotifyGridSize * NotifyGridSize> NotifyGrid{};

namespace {
constexpr int TickMs = 20;
constexpr int QueueIntervalMs = 10000;

bool &GridCell(int row, int col)
{
    return NotifyGrid[static_cast<size_t>((row - 1) * NotifyGridSize + (col - 1))];
}
} // namespace

TAsNotify::TAsNotify(QObject *owner) : QObject(owner), FSoundPlayer(platform::createSoundPlayer())
{
    FQueueTimer.setInterval(QueueIntervalMs);
    connect(&FQueueTimer, &QTimer::timeout, this, &TAsNotify::QueueTimerTimer);
    FTickTimer.setInterval(TickMs);
    FTickTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTickTimer, &QTimer::timeout, this, &TAsNotify::MMTimerProc);
    NotifyGrid.fill(false);
}

TAsNotify::~TAsNotify()
{
    FQueueTimer.stop();
    FNotifyPList.clear();
    StopMMTimer();
    // Ticks run on this thread, so none can be half done here; the pop-ups go without their close
    // handlers, as the manager that counts them is going too.
    const auto popups = FPopups;
    FPopups.clear();
    for (const QPointer<TNotifyForm> &form : popups)
        if (form) {
            form->DetachOwner();
            delete form.data();
        }
}

void TAsNotify::setSoundPlayer(std::unique_ptr<platform::ISoundPlayer> player)
{
    FSoundPlayer = std::move(player);
}

void TAsNotify::setManualTicks(bool manual)
{
    FManualTicks = manual;
    if (manual) {
        FTickTimer.stop();
        FQueueTimer.stop();
    } else {
        if (!FPopups.isEmpty()) StartMMTimer();
        UpdateQueueTimer();
    }
}

void TAsNotify::UpdateQueueTimer()
{
    // The timer only runs while something waits, so that an idle program has no wake-ups.
    const bool waiting = !FNotifyPList.isEmpty() || FDroppedCount > 0;
    if (!waiting)
        FQueueTimer.stop();
    else if (!FManualTicks && !FQueueTimer.isActive())
        FQueueTimer.start();
}

QSize TAsNotify::WorkArea() const
{
    if (FWorkAreaOverride) return *FWorkAreaOverride;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(0, 0);
}

QList<TNotifyForm *> TAsNotify::Popups() const
{
    QList<TNotifyForm *> result;
    for (const QPointer<TNotifyForm> &form : FPopups)
        if (form) result.append(form.data());
    return result;
}

std::optional<std::pair<int, int>> TAsNotify::FreeCell() const
{
    const QSize area = WorkArea();
    // Cells beyond the grid's 64 rows and columns are not used.
    const int rows = std::min(area.height() / FNotifyHeight, NotifyGridSize);
    const int cols = std::min(area.width() / FNotifyWidth, NotifyGridSize);
    for (int c = 1; c <= cols; ++c)
        for (int r = 1; r <= rows; ++r)
            if (!NotifyGrid[static_cast<size_t>((r - 1) * NotifyGridSize + (c - 1))]) return std::make_pair(r, c);
    return std::nullopt;
}

bool TAsNotify::HasRoom() const
{
    const bool underLimit = FMaxNotify == -1 || FNotifyCount < FMaxNotify;
    // A notice that finds every cell taken waits in the queue instead of being shown off-screen.
    return underLimit && FreeCell().has_value();
}

void TAsNotify::Notify(const QString &Title, const QString &Mesaj, const QString &ID, int Delay, TColor AStartColor,
                       TColor AEndColor, bool ShowPopup, const QString &SoundRES)
{
    if (HasRoom()) {
        if (!SoundRES.isEmpty() && FSoundPlayer)
            FSoundPlayer->playAsync(QUrl(QStringLiteral("qrc:/sounds/") + SoundRES + QStringLiteral(".wav")));
        ShowNotify(Title, Mesaj, ID, Delay, AStartColor, AEndColor, ShowPopup);
        // A twin that waits (under MaxNotify one can come straight to the screen) is now a duplicate.
        FNotifyPList.removeIf([&](const ANotifyPaket &p) { return p.ID == ID; });
        UpdateQueueTimer();
    } else {
        // A notice that is on screen or waits already is dropped whole, like a duplicate of a pop-up.
        if (HasPopupWithId(ID) || FindQueued(ID)) return;
        if (FNotifyPList.size() >= MaxQueued) {
            FNotifyPList.removeFirst();
            SetDroppedCount(FDroppedCount + 1);
        }
        const bool forCell = FMaxNotify == -1 || FNotifyCount < FMaxNotify;
        FNotifyPList.append({Title, Mesaj, ID, Delay, AStartColor, AEndColor, ShowPopup, SoundRES, forCell});
        UpdateQueueTimer();
    }
    Q_EMIT OnNotify(Title, Mesaj, ID, Delay, AStartColor, AEndColor, ShowPopup, SoundRES);
}

bool TAsNotify::FindQueued(const QString &ID) const
{
    return std::any_of(FNotifyPList.cbegin(), FNotifyPList.cend(), [&](const ANotifyPaket &p) { return p.ID == ID; });
}

bool TAsNotify::HasPopupWithId(const QString &ID) const
{
    return std::any_of(FPopups.cbegin(), FPopups.cend(),
                       [&](const QPointer<TNotifyForm> &form) { return form && form->FId == ID; });
}

void TAsNotify::SetDroppedCount(int count)
{
    if (count == FDroppedCount) return;
    FDroppedCount = count;
    Q_EMIT DroppedCountChanged(count);
}

void TAsNotify::QueueTimerTimer()
{
    ShowQueued(false);
}

void TAsNotify::ShowQueued(bool cellFreed)
{
    while (!FNotifyPList.isEmpty() && HasRoom()) {
        // A freed cell is for the notices that wait for one alone; the limit of open pop-ups keeps the queue timer.
        if (cellFreed && !FNotifyPList.constFirst().ForCell) break;
        const ANotifyPaket p = FNotifyPList.takeFirst();
        Notify(p.Title, p.Mesaj, p.ID, p.Delay, p.StartColor, p.EndColor, p.ShowPopup, p.SoundRES);
    }
    // The flood is over: the user learns how many notices were lost. The report waits for room, not in the
    // queue, so no later notice can push it out; the count goes on growing until it shows.
    if (FNotifyPList.isEmpty() && FDroppedCount > 0 && HasRoom()) {
        const int dropped = FDroppedCount;
        SetDroppedCount(0);
        ShowNotify(DroppedReportTitle(), DroppedReportText(dropped), QStringLiteral("(dropped:%1)").arg(dropped),
                   DroppedReportDelay, 0, 0, false);
    }
    UpdateQueueTimer();
}

bool TAsNotify::ShowNotify(const QString &Title, const QString &Mesaj, const QString &ID, int Delay,
                           TColor AStartColor, TColor AEndColor, bool ShowPopup)
{
    const std::optional<std::pair<int, int>> cell = FreeCell();
    if (!cell) return false;
    const auto [r, c] = *cell;
    GridCell(r, c) = true;
    ++FNotifyCount;
    Q_EMIT NotifyCountChanged(FNotifyCount);

    auto *form = new TNotifyForm(this);
    FPopups.append(form);
    if (ShowPopup && FPopupMenu) form->ButtonSecenek()->setMenu(FPopupMenu);
    else form->ButtonSecenek()->hide();

    form->FNotifyRow = r;
    form->FNotifyCol = c;
    form->FMesaj = Mesaj;
    form->FBaslik = Title;
    form->FId = ID;
    form->FBekleme = Delay;
    form->FActualHeight = FNotifyHeight;
    form->FActualWidth = FNotifyWidth;
    form->FStartColor = AStartColor > 0 ? AStartColor : FStartColor;
    form->FEndColor = AEndColor > 0 ? AEndColor : FEndColor;
    form->Layout(FNotifyWidth, FNotifyHeight, Title, Mesaj);

    const QSize area = WorkArea();
    const int X = area.width() - c * FNotifyWidth;
    const int Y = area.height() - (r - 1) * FNotifyHeight;
    form->FTop1 = Y;
    form->FCounter = 0;
    form->FDurum = TNotifyForm::Growing;
    form->SetWindowPos(X, Y, FNotifyWidth, 0);

    if (!FTickTimer.isActive()) StartMMTimer();
    return true;
}

void TAsNotify::StartMMTimer()
{
    if (!FManualTicks) FTickTimer.start();
}

void TAsNotify::StopMMTimer()
{
    FTickTimer.stop();
}

void TAsNotify::MMTimerProc()
{
    if (FInProcess) return;
    FInProcess = true;
    for (qsizetype i = FPopups.size() - 1; i >= 0; --i) {
        TNotifyForm *form = FPopups.at(i).data();
        if (form && !form->Finished()) form->Step(FNotifyHeight);
    }
    FInProcess = false;
    if (FCellFreed) {
        FCellFreed = false;
        ShowQueued(true);
    }
}

bool TAsNotify::FindPopup(const QString &ID) const
{
    for (qsizetype i = FPopups.size() - 1; i >= 0; --i) {
        const TNotifyForm *form = FPopups.at(i).data();
        if (form && (ID == QLatin1String("-1") || form->FId == ID)) return true;
    }
    return false;
}

void TAsNotify::ClosePopup(const QString &ID)
{
    for (const QPointer<TNotifyForm> &form : std::as_const(FPopups)) {
        if (!form || form->Finished()) continue;
        if (ID == QLatin1String("-1") || form->FId == ID) {
            form->FCounter = form->FBekleme;
            form->FDurum = TNotifyForm::Shrinking;
        }
    }
}

void TAsNotify::NotifyListClear()
{
    FNotifyPList.clear();
    // What was dropped goes with the queue: no report may appear while the pop-ups are being cleared.
    SetDroppedCount(0);
    FQueueTimer.stop();
    ClosePopup(QStringLiteral("-1"));
}

void TAsNotify::PopupClosed(TNotifyForm *form)
{
    --FNotifyCount;
    const bool hadCell = form->FNotifyRow > 0 && form->FNotifyCol > 0;
    if (hadCell) GridCell(form->FNotifyRow, form->FNotifyCol) = false;
    Q_EMIT NotifyCountChanged(FNotifyCount);
    if (hadCell) ShowQueued(true);
}
