#include "notify/AsNotify.h"

#include "notify/NotifyForm.h"
#include "platform/SoundPlayer.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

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
        if (!FNotifyPList.isEmpty()) FQueueTimer.start();
    }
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
    } else {
        FNotifyPList.append({Title, Mesaj, ID, Delay, AStartColor, AEndColor, ShowPopup, SoundRES});
        if (!FManualTicks && !FQueueTimer.isActive()) FQueueTimer.start();
    }
    Q_EMIT OnNotify(Title, Mesaj, ID, Delay, AStartColor, AEndColor, ShowPopup, SoundRES);
}

void TAsNotify::QueueTimerTimer()
{
    while (!FNotifyPList.isEmpty() && HasRoom()) {
        const ANotifyPaket p = FNotifyPList.takeFirst();
        Notify(p.Title, p.Mesaj, p.ID, p.Delay, p.StartColor, p.EndColor, p.ShowPopup, p.SoundRES);
    }
    // The timer only runs while something waits, so that an idle program has no wake-ups.
    if (FNotifyPList.isEmpty()) FQueueTimer.stop();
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
    FQueueTimer.stop();
    ClosePopup(QStringLiteral("-1"));
}

void TAsNotify::PopupClosed(TNotifyForm *form)
{
    --FNotifyCount;
    if (form->FNotifyRow > 0 && form->FNotifyCol > 0) GridCell(form->FNotifyRow, form->FNotifyCol) = false;
    Q_EMIT NotifyCountChanged(FNotifyCount);
}
