#include "notify/NotificationManager.h"

#include "notify/NotificationWindow.h"
#include "platform/SoundPlayer.h"
#include "platform/WindowHints.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

#include <algorithm>
#include <utility>

// The sound resources sit in a static library: registered by hand (and outside a namespace).
static void initSoundResources()
{
    Q_INIT_RESOURCE(notify);
}

namespace notify {

std::array<bool, GridSize * GridSize> popupGrid{};

namespace {
constexpr int TickMs = 20;
constexpr int QueueIntervalMs = 10000;
// The spare pop-up window is built this long after the last one was taken, when the pop-up just shown
// has been mapped and painted; the first one once the program's start-up is over.
constexpr int SpareDelayMs = 50;
constexpr int FirstSpareDelayMs = 2000;

} // namespace

bool &gridCell(int row, int column)
{
    return popupGrid[static_cast<size_t>((row - 1) * GridSize + (column - 1))];
}

NotificationManager::NotificationManager(QObject *owner) : QObject(owner), m_soundPlayer(platform::createSoundPlayer())
{
    initSoundResources();
    m_queueTimer.setInterval(QueueIntervalMs);
    connect(&m_queueTimer, &QTimer::timeout, this, &NotificationManager::queueTick);
    m_tickTimer.setInterval(TickMs);
    m_tickTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_tickTimer, &QTimer::timeout, this, &NotificationManager::animationTick);
    m_spareTimer.setSingleShot(true);
    connect(&m_spareTimer, &QTimer::timeout, this, &NotificationManager::prepareSpare);
    m_spareTimer.start(FirstSpareDelayMs);
    popupGrid.fill(false);
}

NotificationManager::~NotificationManager()
{
    m_queueTimer.stop();
    m_queue.clear();
    stopTick();
    m_spareTimer.stop();
    if (m_spare) {
        m_spare->detachOwner();
        delete m_spare.data();
    }
    // Ticks run on this thread, so none can be half done here; the pop-ups go without their close
    // handlers, as the manager that counts them is going too.
    const auto popups = m_popups;
    m_popups.clear();
    for (const QPointer<NotificationWindow> &form : popups)
        if (form) {
            form->detachOwner();
            delete form.data();
        }
}

void NotificationManager::setSoundPlayer(std::unique_ptr<platform::ISoundPlayer> player)
{
    m_soundPlayer = std::move(player);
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

QSize NotificationManager::workArea() const
{
    if (m_workAreaOverride) return *m_workAreaOverride;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(0, 0);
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
    const QSize area = workArea();
    // Cells beyond the grid's 64 rows and columns are not used.
    const int rows = std::min(area.height() / m_popupHeight, GridSize);
    const int cols = std::min(area.width() / m_popupWidth, GridSize);
    for (int c = 1; c <= cols; ++c)
        for (int r = 1; r <= rows; ++r)
            if (!gridCell(r, c)) return std::make_pair(r, c);
    return std::nullopt;
}

bool NotificationManager::hasRoom() const
{
    const bool underLimit = m_maxPopups == -1 || m_popupCount < m_maxPopups;
    // A notice that finds every cell taken waits in the queue instead of being shown off-screen.
    return underLimit && freeCell().has_value();
}

void NotificationManager::notify(const QString &title, const QString &text, const QString &id, int displayMs, Color startColor,
                       Color endColor, bool showPopup, const QString &sound)
{
    if (hasRoom()) {
        showNotice(title, text, id, displayMs, startColor, endColor, showPopup);
        // The sound starts after the window is on its way: opening the audio stream must not delay it.
        if (!sound.isEmpty() && m_soundPlayer)
            m_soundPlayer->playAsync(QUrl(QStringLiteral("qrc:/sounds/") + sound + QStringLiteral(".wav")));
        // A twin that waits (under maxPopups one can come straight to the screen) is now a duplicate.
        m_queue.removeIf([&](const QueuedNotice &p) { return p.id == id; });
        updateQueueTimer();
    } else {
        // A notice that is on screen or waits already is dropped whole, like a duplicate of a pop-up.
        if (hasPopupWithId(id) || findQueued(id)) return;
        if (m_queue.size() >= MaxQueued) {
            m_queue.removeFirst();
            setDroppedCount(m_droppedCount + 1);
        }
        const bool forCell = m_maxPopups == -1 || m_popupCount < m_maxPopups;
        m_queue.append({title, text, id, displayMs, startColor, endColor, showPopup, sound, forCell});
        updateQueueTimer();
    }
    Q_EMIT noticeAccepted(title, text, id, displayMs, startColor, endColor, showPopup, sound);
}

bool NotificationManager::findQueued(const QString &id) const
{
    return std::any_of(m_queue.cbegin(), m_queue.cend(), [&](const QueuedNotice &p) { return p.id == id; });
}

bool NotificationManager::hasPopupWithId(const QString &id) const
{
    return std::any_of(m_popups.cbegin(), m_popups.cend(),
                       [&](const QPointer<NotificationWindow> &form) { return form && form->id == id; });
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
        const QueuedNotice p = m_queue.takeFirst();
        notify(p.title, p.text, p.id, p.displayMs, p.startColor, p.endColor, p.showPopup, p.sound);
    }
    // The flood is over: the user learns how many notices were lost. The report waits for room, not in the
    // queue, so no later notice can push it out; the count goes on growing until it shows.
    if (m_queue.isEmpty() && m_droppedCount > 0 && hasRoom()) {
        const int dropped = m_droppedCount;
        setDroppedCount(0);
        showNotice(droppedReportTitle(), droppedReportText(dropped), QStringLiteral("(dropped:%1)").arg(dropped),
                   DroppedReportMs, 0, 0, false);
    }
    updateQueueTimer();
}

bool NotificationManager::showNotice(const QString &title, const QString &text, const QString &id, int displayMs,
                           Color startColor, Color endColor, bool showPopup)
{
    const std::optional<std::pair<int, int>> cell = freeCell();
    if (!cell) return false;
    const auto [r, c] = *cell;
    gridCell(r, c) = true;
    ++m_popupCount;
    Q_EMIT popupCountChanged(m_popupCount);

    NotificationWindow *form = takeWindow();
    m_popups.append(form);
    if (showPopup && m_popupMenu) form->optionsButton()->setMenu(m_popupMenu);
    else form->optionsButton()->hide();

    form->row = r;
    form->column = c;
    form->text = text;
    form->title = title;
    form->id = id;
    form->displayMs = displayMs;
    form->actualHeight = m_popupHeight;
    form->actualWidth = m_popupWidth;
    form->startColor = startColor > 0 ? startColor : m_startColor;
    form->endColor = endColor > 0 ? endColor : m_endColor;
    form->layoutContents(m_popupWidth, m_popupHeight, title, text);

    const QSize area = workArea();
    const int X = area.width() - c * m_popupWidth;
    const int Y = area.height() - (r - 1) * m_popupHeight;
    form->top = Y;
    form->counter = 0;
    form->state = NotificationWindow::State::Growing;
    form->setWindowPos(X, Y, m_popupWidth, 0);
    // The first growth step happens now, not on the next tick: the window is mapped and painted at
    // once, and the tick carries on from there.
    form->step(m_popupHeight);

    if (!m_tickTimer.isActive()) startTick();
    return true;
}

void NotificationManager::placeCollected()
{
    if (m_places.empty()) return;
    const std::vector<platform::WindowPlace> places = std::exchange(m_places, {});
    if (platform::placeWindows(places)) return;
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
    m_spare = new NotificationWindow(this);
    // Styled and with its native window made, hidden: what is left for a notice is its texts and the map.
    m_spare->ensurePolished();
    for (QWidget *child : m_spare->findChildren<QWidget *>())
        child->ensurePolished();
}

NotificationWindow *NotificationManager::takeWindow()
{
    NotificationWindow *form = m_spare.data();
    m_spare.clear();
    if (!form) form = new NotificationWindow(this);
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
    m_placing = true;
    for (qsizetype i = m_popups.size() - 1; i >= 0; --i) {
        NotificationWindow *form = m_popups.at(i).data();
        if (form && !form->finished()) form->step(m_popupHeight);
    }
    m_placing = false;
    placeCollected();
    m_inProcess = false;
    if (m_cellFreed) {
        m_cellFreed = false;
        showQueued(true);
    }
}

bool NotificationManager::findPopup(const QString &id) const
{
    for (qsizetype i = m_popups.size() - 1; i >= 0; --i) {
        const NotificationWindow *form = m_popups.at(i).data();
        if (form && (id == QLatin1String("-1") || form->id == id)) return true;
    }
    return false;
}

void NotificationManager::closePopup(const QString &id)
{
    for (const QPointer<NotificationWindow> &form : std::as_const(m_popups)) {
        if (!form || form->finished()) continue;
        if (id == QLatin1String("-1") || form->id == id) {
            form->counter = form->displayMs;
            form->state = NotificationWindow::State::Shrinking;
        }
    }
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
    const bool hadCell = form->row > 0 && form->column > 0;
    if (hadCell) gridCell(form->row, form->column) = false;
    Q_EMIT popupCountChanged(m_popupCount);
    if (hadCell) showQueued(true);
}

} // namespace notify
