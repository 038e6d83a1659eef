#include "notify/NotificationManager.h"

#include <QLoggingCategory>

#include "notify/NotificationWindow.h"
#include "platform/Desktop.h"
#include "platform/NoticeService.h"
#include "platform/SoundPlayer.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <utility>

// The sound resources sit in a static library: registered by hand (and outside a namespace).
static void initSoundResources()
{
    Q_INIT_RESOURCE(notify);
}

namespace notify {

Q_LOGGING_CATEGORY(lcPopups, "velmora.popups", QtWarningMsg)

namespace {
constexpr int TickMs = 20;
constexpr int QueueIntervalMs = 10000;
// The spare pop-up window is built this long after the last one was taken, when the pop-up just shown
// has been mapped and painted; the first one once the program's start-up is over.
constexpr int SpareDelayMs = 50;
constexpr int FirstSpareDelayMs = 2000;

} // namespace

NotificationManager::NotificationManager(platform::Desktop &desktop, QObject *owner)
    : QObject(owner), m_desktop(desktop), m_soundPlayer(desktop.createSoundPlayer())
{
    initSoundResources();
    m_queueTimer.setInterval(QueueIntervalMs);
    connect(&m_queueTimer, &QTimer::timeout, this, &NotificationManager::queueTick);
    m_tickTimer.setInterval(TickMs);
    m_tickTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_tickTimer, &QTimer::timeout, this, &NotificationManager::animationTick);
    m_spareTimer.setSingleShot(true);
    connect(&m_spareTimer, &QTimer::timeout, this, &NotificationManager::prepareSpare);
    m_service = desktop.createNoticeService(this);
    if (m_service) {
        connect(m_service, &platform::NoticeService::clicked, this,
                [this](const QString &id) { Q_EMIT popupClicked(this, id); });
        connect(m_service, &platform::NoticeService::actionClicked, this,
                [this](const QString &id, int action) { Q_EMIT popupClicked(this, id, action); });
        return;
    }
    m_spareTimer.start(FirstSpareDelayMs);
    m_desktop.watchScreens(this, [this] { scheduleRelayout(); });
}

NotificationManager::~NotificationManager()
{
    m_queueTimer.stop();
    m_queue.clear();
    stopTick();
    m_spareTimer.stop();
    if (m_spare) {
        detach(m_spare);
        delete m_spare.data();
    }
    // Ticks run on this thread, so none can be half done here; the pop-ups go without their close
    // handlers, as the manager that counts them is going too.
    const auto popups = m_popups;
    m_popups.clear();
    for (const QPointer<NotificationWindow> &form : popups)
        if (form) {
            detach(form);
            delete form.data();
        }
}

bool &NotificationManager::cell(int row, int column)
{
    return m_grid[static_cast<size_t>((row - 1) * GridSize + (column - 1))];
}

bool NotificationManager::cellTaken(int row, int column) const
{
    if (row < 1 || column < 1 || row > GridSize || column > GridSize) return false;
    return m_grid[static_cast<size_t>((row - 1) * GridSize + (column - 1))];
}

int NotificationManager::takenCells() const
{
    return int(std::count(m_grid.cbegin(), m_grid.cend(), true));
}

bool NotificationManager::releaseCell(NotificationWindow *form)
{
    const auto [row, column] = form->takeCell();
    if (row <= 0 || column <= 0) return false;
    cell(row, column) = false;
    return true;
}

void NotificationManager::setManualTicks(bool manual)
{
    m_manualTicks = manual;
    if (manual) {
        m_tickTimer.stop();
        m_queueTimer.stop();
    } else {
        if (!m_popups.isEmpty()) startTick();
        updateQueueTimer();
    }
}

void NotificationManager::updateQueueTimer()
{
    // The timer only runs while something waits, so that an idle program has no wake-ups.
    const bool waiting = !m_queue.isEmpty() || m_droppedCount > 0;
    if (!waiting)
        m_queueTimer.stop();
    else if (!m_manualTicks && !m_queueTimer.isActive())
        m_queueTimer.start();
}

void NotificationManager::setPopupScreen(PopupScreen screen, QWidget *anchor)
{
    m_popupScreen = screen;
    m_anchor = anchor;
}

QScreen *NotificationManager::chooseScreen() const
{
    QScreen *chosen = nullptr;
    if (m_popupScreen == PopupScreen::MainWindow && m_anchor) {
        // The monitor that holds most of the window, where its window system put it.
        const QWidget *window = m_anchor->window();
        chosen = QGuiApplication::screenAt(window->frameGeometry().center());
        if (!chosen) chosen = window->screen();
    } else if (m_popupScreen == PopupScreen::Mouse) {
        chosen = QGuiApplication::screenAt(QCursor::pos());
    }
    return chosen ? chosen : QGuiApplication::primaryScreen();
}

QScreen *NotificationManager::gridScreen() const
{
    // While pop-ups hold cells their monitor stays; an empty grid follows the choice anew.
    if (!m_gridScreen || (takenCells() == 0 && !m_inRelayout)) m_gridScreen = chooseScreen();
    return m_gridScreen;
}

QRect NotificationManager::workArea() const
{
    QScreen *screen = gridScreen();
    if (!m_area || m_areaScreen != screen) {
        m_area = screen ? m_desktop.workArea(screen) : m_desktop.workArea();
        m_areaScreen = screen;
    }
    return *m_area;
}

QPoint NotificationManager::cellBottomLeft(int row, int column) const
{
    const QRect area = workArea();
    return {area.x() + area.width() - column * m_popupWidth, area.y() + area.height() - (row - 1) * m_popupHeight};
}

void NotificationManager::scheduleRelayout()
{
    // Screens report a change in several signals: the pop-ups move once, when all have come.
    if (m_relayoutPending) return;
    m_relayoutPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_relayoutPending = false;
            relayout();
        },
        Qt::QueuedConnection);
}

void NotificationManager::relayout()
{
    m_area.reset();
    // The primary monitor may be another one now; a monitor that went is replaced by the choice.
    if (!m_gridScreen || m_popupScreen == PopupScreen::Primary ||
        !QGuiApplication::screens().contains(m_gridScreen.data()))
        m_gridScreen = chooseScreen();
    const QRect area = workArea();
    const int rows = std::min(area.height() / m_popupHeight, GridSize);
    const int cols = std::min(area.width() / m_popupWidth, GridSize);

    std::vector<NotificationWindow *> placed;
    std::vector<NotificationWindow *> homeless;
    m_inRelayout = true;
    m_grid.fill(false);
    // Pop-ups whose cell is still there keep it; the others take the first free cells, oldest first.
    for (const QPointer<NotificationWindow> &form : std::as_const(m_popups)) {
        if (!form || form->finished() || form->row() <= 0) continue;
        if (form->row() <= rows && form->column() <= cols) {
            cell(form->row(), form->column()) = true;
            placed.push_back(form);
        } else {
            homeless.push_back(form);
        }
    }
    QList<QueuedNotice> requeued;
    for (NotificationWindow *form : homeless) {
        form->takeCell();
        if (const auto free = freeCell()) {
            form->setCell(free->first, free->second);
            cell(free->first, free->second) = true;
            placed.push_back(form);
        } else {
            // No room on the smaller screen: the notice waits for a cell again instead of being lost
            // off-screen.
            QueuedNotice again{form->notice()};
            again.forCell = true;
            requeued.append(again);
            form->close();
        }
    }
    for (NotificationWindow *form : placed)
        form->moveCell(cellBottomLeft(form->row(), form->column()));
    m_inRelayout = false;
    for (qsizetype i = requeued.size() - 1; i >= 0; --i)
        m_queue.prepend(requeued.at(i));
    while (m_queue.size() > MaxQueued && dropOneQueued(false)) {
    }
    showQueued(false);
}

NotificationWindow *NotificationManager::newestPopup() const
{
    for (qsizetype i = m_popups.size() - 1; i >= 0; --i) {
        NotificationWindow *form = m_popups.at(i).data();
        if (form && !form->finished() && form->state() != NotificationWindow::State::Shrinking) return form;
    }
    return nullptr;
}

bool NotificationManager::openNewest()
{
    NotificationWindow *form = newestPopup();
    if (form) form->onTextClicked();
    return form;
}

bool NotificationManager::closeNewest()
{
    NotificationWindow *form = newestPopup();
    if (form) form->onCloseClicked();
    return form;
}

void NotificationManager::installKeys()
{
    // The pop-ups never take the focus: the program's own windows reach them. A filter on the application
    // sees the keys of every window before its widgets do, where a shortcut would be blocked by a modal
    // dialog.
    qApp->installEventFilter(this);
}

bool NotificationManager::eventFilter(QObject *watched, QEvent *event)
{
    // A key press reaches the window first, then its widgets: it is taken once, at the first widget.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return QObject::eventFilter(watched, event);
    const auto *key = static_cast<const QKeyEvent *>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != (Qt::ControlModifier | Qt::ShiftModifier))
        return QObject::eventFilter(watched, event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openNewest();
        break;
    case Qt::Key_Backspace:
        closeNewest();
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    event->accept();
    return true;
}

QList<NotificationWindow *> NotificationManager::popups() const
{
    QList<NotificationWindow *> result;
    for (const QPointer<NotificationWindow> &form : m_popups)
        if (form) result.append(form.data());
    return result;
}

std::optional<std::pair<int, int>> NotificationManager::freeCell() const
{
    const QRect area = workArea();
    // Cells beyond the grid's 64 rows and columns are not used.
    const int rows = std::min(area.height() / m_popupHeight, GridSize);
    const int cols = std::min(area.width() / m_popupWidth, GridSize);
    for (int c = 1; c <= cols; ++c)
        for (int r = 1; r <= rows; ++r)
            if (!cellTaken(r, c)) return std::make_pair(r, c);
    return std::nullopt;
}

bool NotificationManager::hasRoom() const
{
    const bool underLimit = m_maxPopups == -1 || m_popupCount < m_maxPopups;
    // A notice that finds every cell taken waits in the queue instead of being shown off-screen.
    return underLimit && freeCell().has_value();
}

void NotificationManager::notify(const Notice &notice)
{
    if (m_service) {
        // The service has room for every notice: nothing waits.
        m_service->show(notice.id, notice.title, notice.text, notice.displayMs,
                        notice.actions.mid(0, Notice::MaxActions));
        if (!notice.sound.isEmpty() && m_soundPlayer)
            m_soundPlayer->playAsync(QUrl(QStringLiteral("qrc:/sounds/") + notice.sound + QStringLiteral(".wav")));
        Q_EMIT noticeAccepted(notice);
        return;
    }
    if (hasRoom()) {
        showNotice(notice);
        // The sound starts after the window is on its way: opening the audio stream must not delay it.
        if (!notice.sound.isEmpty() && m_soundPlayer)
            m_soundPlayer->playAsync(QUrl(QStringLiteral("qrc:/sounds/") + notice.sound + QStringLiteral(".wav")));
        // A twin that waits (under maxPopups one can come straight to the screen) is now a duplicate.
        m_queue.removeIf([&](const QueuedNotice &p) { return p.id == notice.id; });
        updateQueueTimer();
    } else {
        // A notice that is on screen or waits already is dropped whole, like a duplicate of a pop-up.
        if (hasPopupWithId(notice.id) || findQueued(notice.id)) return;
        // The program's own notices may make the queue longer than its bound; a page's notice that finds it full of
        // them is the one dropped.
        if (m_queue.size() >= MaxQueued && !dropOneQueued(true) && !notice.neverDropped) {
            setDroppedCount(m_droppedCount + 1);
            updateQueueTimer();
            return;
        }
        QueuedNotice queued{notice};
        queued.forCell = m_maxPopups == -1 || m_popupCount < m_maxPopups;
        m_queue.append(queued);
        updateQueueTimer();
    }
    Q_EMIT noticeAccepted(notice);
}

bool NotificationManager::dropOneQueued(bool oldest)
{
    const qsizetype n = m_queue.size();
    for (qsizetype k = 0; k < n; ++k) {
        const qsizetype i = oldest ? k : n - 1 - k;
        if (m_queue.at(i).neverDropped) continue;
        m_queue.removeAt(i);
        setDroppedCount(m_droppedCount + 1);
        return true;
    }
    return false;
}

bool NotificationManager::findQueued(const QString &id) const
{
    return std::any_of(m_queue.cbegin(), m_queue.cend(), [&](const QueuedNotice &p) { return p.id == id; });
}

bool NotificationManager::hasPopupWithId(const QString &id) const
{
    return std::any_of(m_popups.cbegin(), m_popups.cend(),
                       [&](const QPointer<NotificationWindow> &form) { return form && form->notice().id == id; });
}

void NotificationManager::setDroppedCount(int count)
{
    if (count == m_droppedCount) return;
    m_droppedCount = count;
    Q_EMIT droppedCountChanged(count);
}

void NotificationManager::queueTick()
{
    showQueued(false);
}

void NotificationManager::showQueued(bool cellFreed)
{
    while (!m_queue.isEmpty() && hasRoom()) {
        // A freed cell is for the notices that wait for one alone; the limit of open pop-ups keeps the queue timer.
        if (cellFreed && !m_queue.constFirst().forCell) break;
        const Notice next = m_queue.takeFirst();
        notify(next);
    }
    // The flood is over: the user learns how many notices were lost. The report waits for room, not in the
    // queue, so no later notice can push it out; the count goes on growing until it shows.
    if (m_queue.isEmpty() && m_droppedCount > 0 && hasRoom()) {
        const int dropped = m_droppedCount;
        setDroppedCount(0);
        showNotice({.title = droppedReportTitle(),
                    .text = droppedReportText(dropped),
                    .id = QStringLiteral("(dropped:%1)").arg(dropped),
                    .displayMs = DroppedReportMs});
    }
    updateQueueTimer();
}

bool NotificationManager::showNotice(const Notice &notice)
{
    const std::optional<std::pair<int, int>> free = freeCell();
    if (!free) return false;
    const auto [row, column] = *free;
    cell(row, column) = true;
    ++m_popupCount;
    Q_EMIT popupCountChanged(m_popupCount);

    NotificationWindow *form = takeWindow();
    m_popups.append(form);
    if (notice.showOptions && m_popupMenu)
        form->optionsButton()->setMenu(m_popupMenu);
    else
        form->optionsButton()->hide();

    Notice shown = notice;
    if (shown.startColor <= 0) shown.startColor = m_startColor;
    if (shown.endColor <= 0) shown.endColor = m_endColor;
    // The pop-up grows from the bottom edge of its cell.
    form->holdCountdown(m_held);
    form->start(shown, row, column, cellBottomLeft(row, column), QSize(m_popupWidth, m_popupHeight));
    // With the notice's texts: for a developer's desk (the working-day benchmark counts them), off by default.
    qCDebug(lcPopups).noquote() << "pop-up:" << notice.title << '|' << notice.text;

    if (!m_tickTimer.isActive()) startTick();
    return true;
}

void NotificationManager::placeCollected()
{
    if (m_places.empty()) return;
    const std::vector<platform::WindowPlace> places = std::exchange(m_places, {});
    if (m_desktop.placeWindows(places)) return;
    // Without X11, one by one.
    for (const platform::WindowPlace &p : places)
        if (p.window) p.window->setGeometry(p.geometry);
}

NotificationWindow *NotificationManager::sparePopup() const
{
    return m_spare.data();
}

void NotificationManager::prepareSpare()
{
    m_spareTimer.stop();
    if (m_spare) return;
    m_spare = createWindow();
    // Styled and with its native window made, hidden: what is left for a notice is its texts and the map.
    m_spare->ensurePolished();
    for (QWidget *child : m_spare->findChildren<QWidget *>())
        child->ensurePolished();
}

NotificationWindow *NotificationManager::createWindow()
{
    auto *form = new NotificationWindow(m_desktop);
    connect(form, &NotificationWindow::clicked, this,
            [this, form](const QString &id, int action) { Q_EMIT popupClicked(form, id, action); });
    connect(form, &NotificationWindow::closeClicked, this, &NotificationManager::popupDismissed);
    connect(form, &NotificationWindow::closing, this, &NotificationManager::popupClosed);
    connect(form, &NotificationWindow::discarded, this, &NotificationManager::popupDiscarded);
    return form;
}

void NotificationManager::detach(NotificationWindow *form)
{
    // The window then neither reports clicks nor runs the close handler.
    form->disconnect(this);
}

NotificationWindow *NotificationManager::takeWindow()
{
    NotificationWindow *form = m_spare.data();
    m_spare.clear();
    if (!form) form = createWindow();
    m_spareTimer.start(SpareDelayMs);
    return form;
}

void NotificationManager::startTick()
{
    if (!m_manualTicks) m_tickTimer.start();
}

void NotificationManager::stopTick()
{
    m_tickTimer.stop();
}

void NotificationManager::animationTick()
{
    if (m_inProcess) return;
    m_inProcess = true;
    for (qsizetype i = m_popups.size() - 1; i >= 0; --i) {
        NotificationWindow *form = m_popups.at(i).data();
        if (!form || form->finished()) continue;
        // The cell of a pop-up that has shrunk away is free from now on; the close handler must not free
        // it a second time, when another pop-up may have taken it already. A notice waiting for a cell
        // takes it at the end of this tick.
        if (form->step(m_popupHeight, &m_places) && releaseCell(form)) m_cellFreed = true;
    }
    placeCollected();
    m_inProcess = false;
    // Held pop-ups that only wait need no tick until they move again: an away desk has no wake-ups.
    if (m_held && std::all_of(m_popups.cbegin(), m_popups.cend(), [](const QPointer<NotificationWindow> &form) {
            return !form || form->finished() || form->resting();
        }))
        stopTick();
    if (m_cellFreed) {
        m_cellFreed = false;
        showQueued(true);
    }
}

bool NotificationManager::findPopup(const QString &id) const
{
    if (m_service) return m_service->isShown(id);
    for (qsizetype i = m_popups.size() - 1; i >= 0; --i) {
        const NotificationWindow *form = m_popups.at(i).data();
        if (form && (id == QLatin1String("-1") || form->notice().id == id)) return true;
    }
    return false;
}

void NotificationManager::closePopup(const QString &id)
{
    if (m_service) m_service->close(id);
    for (const QPointer<NotificationWindow> &form : std::as_const(m_popups)) {
        if (!form || form->finished()) continue;
        if (id == QLatin1String("-1") || form->notice().id == id) {
            form->shrink();
            startTick();
        }
    }
}

void NotificationManager::withdraw(const QString &id)
{
    m_queue.removeIf([&](const QueuedNotice &p) { return p.id == id; });
    updateQueueTimer();
    closePopup(id);
}

bool NotificationManager::replaceTexts(const QString &id, const QString &title, const QString &text)
{
    bool found = false;
    for (QueuedNotice &p : m_queue)
        if (p.id == id) {
            p.title = title;
            p.text = text;
            found = true;
        }
    for (const QPointer<NotificationWindow> &form : std::as_const(m_popups))
        if (form && !form->finished() && form->notice().id == id) {
            form->replaceTexts(title, text);
            found = true;
        }
    return found;
}

void NotificationManager::holdCountdowns(bool held)
{
    if (held == m_held) return;
    m_held = held;
    for (const QPointer<NotificationWindow> &form : std::as_const(m_popups))
        if (form && !form->finished()) form->holdCountdown(held);
    if (!held && !m_popups.isEmpty()) startTick();
}

void NotificationManager::clearQueue()
{
    m_queue.clear();
    // What was dropped goes with the queue: no report may appear while the pop-ups are being cleared.
    setDroppedCount(0);
    m_queueTimer.stop();
    closePopup(QStringLiteral("-1"));
}

void NotificationManager::popupClosed(NotificationWindow *form)
{
    --m_popupCount;
    const bool hadCell = releaseCell(form);
    Q_EMIT popupCountChanged(m_popupCount);
    if (hadCell) showQueued(true);
}

void NotificationManager::popupDiscarded(NotificationWindow *form)
{
    m_popups.removeIf([form](const QPointer<NotificationWindow> &p) { return p.data() == form; });
    if (m_popups.isEmpty()) stopTick();
}

} // namespace notify
