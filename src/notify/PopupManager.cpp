#include "notify/PopupManager.h"

#include "notify/NotificationWindow.h"
#include "notify/PopupGeometry.h"
#include "platform/Desktop.h"

#include <QLoggingCategory>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace notify {

Q_LOGGING_CATEGORY(lcPopups, "velmora.popups", QtWarningMsg)

namespace {
// While notices wait, the queue is tried again this often (a freed cell shows the next one at once).
constexpr int QueueIntervalMs = 10000;
constexpr QSize PopupSize(PopupGeometry::Width, PopupGeometry::Height);

bool live(const NotificationWindow *form)
{
    return form && !form->finished();
}
} // namespace

PopupManager::PopupManager(platform::Desktop &desktop, QObject *owner)
    : NotificationManager(desktop, owner), m_grid(desktop, PopupSize), m_animator([this] { animationTick(); }),
      m_pool([this] { return createWindow(); })
{
    m_queueTimer.setInterval(QueueIntervalMs);
    connect(&m_queueTimer, &QTimer::timeout, this, &PopupManager::queueTick);
    // One layout per cell for the notices that came together, the newest's.
    m_syncTimer.setSingleShot(true);
    m_syncTimer.setInterval(0);
    connect(&m_syncTimer, &QTimer::timeout, this, &PopupManager::sync);
    m_pool.prepareLater();
    desktop.watchScreens(this, [this] { scheduleRelayout(); });
}

PopupManager::~PopupManager()
{
    m_queueTimer.stop();
    m_syncTimer.stop();
    m_animator.stop();
    // Ticks run on this thread, so none can be half done here; the pop-ups go without their close
    // handlers, as the manager that counts them is going too.
    const auto popups = std::exchange(m_popups, {});
    for (const Shown &shown : popups)
        if (shown.window) {
            shown.window->disconnect(this);
            delete shown.window.data();
        }
}

void PopupManager::setManualTicks(bool manual)
{
    m_animator.setManual(manual);
    if (manual) {
        m_queueTimer.stop();
    } else {
        if (!m_popups.isEmpty()) m_animator.start();
        queueChanged();
    }
}

void PopupManager::queueChanged()
{
    if (m_queue.dropped() != m_reportedDropped) {
        m_reportedDropped = m_queue.dropped();
        Q_EMIT droppedCountChanged(m_reportedDropped);
    }
    // The timer only runs while something waits, so that an idle program has no wake-ups.
    if (m_queue.idle())
        m_queueTimer.stop();
    else if (!m_animator.manual() && !m_queueTimer.isActive())
        m_queueTimer.start();
}

QList<bool> PopupManager::replaceable(bool sparingNewest) const
{
    QList<bool> result;
    result.reserve(m_popups.size());
    for (const Shown &shown : m_popups) {
        const NotificationWindow *form = shown.window.data();
        // Not one that stays until it is closed (the page asked for the user's answer), not one the user is
        // pointing at, not one on its way out, not the summary, which replaces itself.
        result.append(live(form) && form->state() != NotificationWindow::State::Shrinking &&
                      form->notice().displayMs != -1 && !form->underMouse() &&
                      form->notice().id != NoticeQueue::summaryId());
    }
    if (sparingNewest) {
        for (qsizetype i = result.size() - 1; i >= 0; --i)
            if (live(m_popups.at(i).window)) {
                result[i] = false;
                break;
            }
    }
    return result;
}

void PopupManager::notify(const Notice &notice)
{
    const bool cellFree = m_grid.freeCell().has_value();
    const NoticeQueue::Decision decision =
        m_queue.arrive(notice, cellFree, hasPopupWithId(notice.id), cellFree ? QList<bool>() : replaceable(false));
    switch (decision.arrival) {
    case NoticeQueue::Arrival::Show:
        showNotice(notice, decision.order);
        break;
    case NoticeQueue::Arrival::Replace:
        replace(decision.replaced, notice, decision.order);
        break;
    case NoticeQueue::Arrival::Queued:
        break;
    case NoticeQueue::Arrival::Duplicate:
        return;
    case NoticeQueue::Arrival::Dropped:
        updateSummary();
        queueChanged();
        return;
    }
    updateSummary();
    queueChanged();
    Q_EMIT noticeAccepted(notice);
}

void PopupManager::replace(qsizetype index, const Notice &notice, quint64 order)
{
    const Shown old = m_popups.takeAt(index);
    NotificationWindow *form = old.window;
    // It leaves the screen unopened; its notice waits again among the others, by its age.
    m_queue.putBack(form->notice(), old.order);
    prepare(form, notice);
    form->restart(notice);
    m_popups.append({form, order});
    scheduleSync();
}

void PopupManager::updateSummary()
{
    const int count = m_queue.keptFromScreen();
    if (count == 0) return;
    if (NotificationWindow *summary = summaryPopup();
        summary && summary->state() != NotificationWindow::State::Shrinking) {
        m_summaryCount = count;
        scheduleSync();
        return;
    }
    const Notice notice{.title = NoticeQueue::droppedReportTitle(),
                        .text = NoticeQueue::summaryText(count),
                        .id = NoticeQueue::summaryId(),
                        .displayMs = NoticeQueue::SummaryMs,
                        .neverDropped = true};
    if (m_grid.freeCell()) {
        m_summaryCount = count;
        showNotice(notice, m_queue.nextOrder());
        return;
    }
    // It takes the cell of the oldest pop-up that may give it up, never the newest notice's.
    const QList<bool> candidates = replaceable(true);
    const auto oldest = std::find(candidates.cbegin(), candidates.cend(), true);
    if (oldest == candidates.cend()) return;
    replace(oldest - candidates.cbegin(), notice, m_queue.nextOrder());
    m_summaryCount = m_queue.keptFromScreen();
}

void PopupManager::scheduleSync()
{
    // At once, once the notices that came together are in; in a flood at most once a frame, however many
    // notices come meanwhile.
    if (m_syncTimer.isActive()) return;
    const qint64 since = m_sinceSync.isValid() ? m_sinceSync.elapsed() : PopupGeometry::TickMs;
    m_syncTimer.start(int(std::max<qint64>(0, PopupGeometry::TickMs - since)));
}

void PopupManager::sync()
{
    m_syncTimer.stop();
    m_sinceSync.start();
    bool restarted = false;
    // The newest notice's window is mapped anew, to be announced; the others of a flood stay mapped.
    const NotificationWindow *newest = nullptr;
    for (const Shown &shown : std::as_const(m_popups))
        if (live(shown.window) && shown.window->restartPending()) newest = shown.window.data();
    for (const Shown &shown : std::as_const(m_popups)) {
        NotificationWindow *form = shown.window.data();
        if (!live(form)) continue;
        if (form->notice().id == NoticeQueue::summaryId()) {
            const QString text = NoticeQueue::summaryText(m_summaryCount);
            if (form->restartPending()) {
                Notice summary = form->notice();
                summary.text = text;
                form->restart(summary);
            } else if (form->notice().text != text) {
                form->replaceTexts(form->notice().title, text);
                form->restartCountdown();
            }
        }
        if (form->restartPending()) {
            form->applyRestart(form == newest);
            restarted = true;
            qCDebug(lcPopups).noquote() << "pop-up:" << form->notice().title << '|' << form->notice().text;
        }
    }
    if (restarted && !m_animator.running()) m_animator.start();
}

void PopupManager::showQueued()
{
    while (m_grid.freeCell()) {
        if (std::optional<NoticeQueue::Waiting> next = m_queue.takeNext()) {
            showNotice(next->notice, next->order);
            Q_EMIT noticeAccepted(next->notice);
            continue;
        }
        // The flood is over: the user learns how many notices were lost.
        if (const std::optional<Notice> report = m_queue.takeReport()) {
            queueChanged();
            showNotice(*report, m_queue.nextOrder());
        }
        break;
    }
    queueChanged();
}

void PopupManager::prepare(NotificationWindow *form, const Notice &notice)
{
    if (notice.showOptions && m_popupMenu) {
        form->optionsButton()->setMenu(m_popupMenu);
        form->optionsButton()->show();
    } else {
        form->optionsButton()->hide();
    }
    form->holdCountdown(m_held);
}

void PopupManager::showNotice(const Notice &notice, quint64 order)
{
    const std::optional<std::pair<int, int>> free = m_grid.freeCell();
    if (!free) return;
    const auto [row, column] = *free;
    m_grid.take(row, column);
    ++m_popupCount;
    Q_EMIT popupCountChanged(m_popupCount);

    NotificationWindow *form = m_pool.take();
    m_popups.append({form, order});
    prepare(form, notice);
    // The pop-up grows from the bottom edge of its cell.
    form->start(notice, row, column, m_grid.bottomLeft(row, column), PopupSize);
    // With the notice's texts: for a developer's desk (the working-day benchmark counts them), off by default.
    qCDebug(lcPopups).noquote() << "pop-up:" << notice.title << '|' << notice.text;

    if (!m_animator.running()) m_animator.start();
}

bool PopupManager::hasPopupWithId(const QString &id) const
{
    return std::any_of(m_popups.cbegin(), m_popups.cend(),
                       [&](const Shown &shown) { return shown.window && shown.window->notice().id == id; });
}

bool PopupManager::findPopup(const QString &id) const
{
    return hasPopupWithId(id);
}

void PopupManager::closePopup(const QString &id)
{
    for (const Shown &shown : std::as_const(m_popups)) {
        NotificationWindow *form = shown.window.data();
        if (!live(form) || form->notice().id != id) continue;
        form->applyRestart();
        form->shrink();
        m_animator.start();
    }
}

void PopupManager::withdraw(const QString &id)
{
    m_queue.remove(id);
    queueChanged();
    closePopup(id);
}

bool PopupManager::replaceTexts(const QString &id, const QString &title, const QString &text)
{
    bool found = m_queue.replaceTexts(id, title, text);
    for (const Shown &shown : std::as_const(m_popups)) {
        NotificationWindow *form = shown.window.data();
        if (!live(form) || form->notice().id != id) continue;
        form->applyRestart();
        form->replaceTexts(title, text);
        found = true;
    }
    return found;
}

void PopupManager::clearQueue()
{
    // What was dropped goes with the queue: no report may appear while the pop-ups are being cleared.
    m_queue.clear();
    queueChanged();
    for (const Shown &shown : std::as_const(m_popups)) {
        NotificationWindow *form = shown.window.data();
        if (!live(form)) continue;
        form->applyRestart();
        form->shrink();
        m_animator.start();
    }
}

void PopupManager::holdCountdowns(bool held)
{
    if (held == m_held) return;
    m_held = held;
    for (const Shown &shown : std::as_const(m_popups))
        if (live(shown.window)) shown.window->holdCountdown(held);
    if (!held && !m_popups.isEmpty()) m_animator.start();
}

QList<NotificationWindow *> PopupManager::popups() const
{
    QList<NotificationWindow *> result;
    for (const Shown &shown : m_popups)
        if (shown.window) result.append(shown.window.data());
    return result;
}

NotificationWindow *PopupManager::summaryPopup() const
{
    for (const Shown &shown : m_popups)
        if (live(shown.window) && shown.window->notice().id == NoticeQueue::summaryId()) return shown.window.data();
    return nullptr;
}

NotificationWindow *PopupManager::newestPopup() const
{
    for (qsizetype i = m_popups.size() - 1; i >= 0; --i) {
        NotificationWindow *form = m_popups.at(i).window.data();
        if (live(form) && form->state() != NotificationWindow::State::Shrinking) return form;
    }
    return nullptr;
}

bool PopupManager::openNewest()
{
    NotificationWindow *form = newestPopup();
    if (form) form->onTextClicked();
    return form;
}

bool PopupManager::closeNewest()
{
    NotificationWindow *form = newestPopup();
    if (form) form->onCloseClicked();
    return form;
}

void PopupManager::scheduleRelayout()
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

void PopupManager::relayout()
{
    sync();
    m_grid.refill();
    const int rows = m_grid.rows(), columns = m_grid.columns();
    std::vector<NotificationWindow *> placed;
    std::vector<Shown> homeless;
    // Pop-ups whose cell is still there keep it; the others take the first free cells, oldest first.
    for (const Shown &shown : std::as_const(m_popups)) {
        NotificationWindow *form = shown.window.data();
        if (!live(form) || form->row() <= 0) continue;
        if (form->row() <= rows && form->column() <= columns) {
            m_grid.take(form->row(), form->column());
            placed.push_back(form);
        } else {
            homeless.push_back(shown);
        }
    }
    for (const Shown &shown : homeless) {
        NotificationWindow *form = shown.window.data();
        form->takeCell();
        if (const auto free = m_grid.freeCell()) {
            form->setCell(free->first, free->second);
            m_grid.take(free->first, free->second);
            placed.push_back(form);
        } else {
            // No room on the smaller screen: the notice waits for a cell again instead of being lost
            // off-screen (the summary is told again by the next flood).
            if (form->notice().id != NoticeQueue::summaryId()) m_queue.putBack(form->notice(), shown.order);
            form->close();
        }
    }
    for (NotificationWindow *form : placed)
        form->moveCell(m_grid.bottomLeft(form->row(), form->column()));
    m_grid.refilled();
    showQueued();
}

void PopupManager::placeCollected()
{
    if (m_places.empty()) return;
    const std::vector<platform::WindowPlace> places = std::exchange(m_places, {});
    if (desktop().placeWindows(places)) return;
    // Without X11, one by one.
    for (const platform::WindowPlace &p : places)
        if (p.window) p.window->setGeometry(p.geometry);
}

NotificationWindow *PopupManager::createWindow()
{
    auto *form = new NotificationWindow(desktop());
    connect(form, &NotificationWindow::clicked, this,
            [this, form](const QString &id, int action) { Q_EMIT popupClicked(form, id, action); });
    connect(form, &NotificationWindow::closeClicked, this, &PopupManager::popupDismissed);
    connect(form, &NotificationWindow::closing, this, &PopupManager::popupClosed);
    connect(form, &NotificationWindow::discarded, this, &PopupManager::popupDiscarded);
    return form;
}

bool PopupManager::releaseCell(NotificationWindow *form)
{
    const auto [row, column] = form->takeCell();
    if (row <= 0 || column <= 0) return false;
    m_grid.release(row, column);
    return true;
}

void PopupManager::animationTick()
{
    if (m_inTick) return;
    m_inTick = true;
    // A cell that a new notice took since the last frame starts growing now, and steps from the next tick on.
    QList<const NotificationWindow *> restarted;
    for (const Shown &shown : std::as_const(m_popups))
        if (live(shown.window) && shown.window->restartPending()) restarted.append(shown.window.data());
    if (!restarted.isEmpty()) sync();
    for (qsizetype i = m_popups.size() - 1; i >= 0; --i) {
        NotificationWindow *form = m_popups.at(i).window.data();
        if (!live(form) || restarted.contains(form)) continue;
        // The cell of a pop-up that has shrunk away is free from now on; the close handler must not free
        // it a second time, when another pop-up may have taken it already. A notice waiting for a cell
        // takes it at the end of this tick.
        if (form->step(PopupGeometry::Height, &m_places) && releaseCell(form)) m_cellFreed = true;
    }
    placeCollected();
    m_inTick = false;
    // Held pop-ups that only wait need no tick until they move again: an away desk has no wake-ups.
    if (m_held && std::all_of(m_popups.cbegin(), m_popups.cend(),
                              [](const Shown &shown) { return !live(shown.window) || shown.window->resting(); }))
        m_animator.stop();
    if (std::exchange(m_cellFreed, false)) showQueued();
}

void PopupManager::popupClosed(NotificationWindow *form)
{
    --m_popupCount;
    const bool hadCell = releaseCell(form);
    Q_EMIT popupCountChanged(m_popupCount);
    if (hadCell) showQueued();
}

void PopupManager::popupDiscarded(NotificationWindow *form)
{
    m_popups.removeIf([form](const Shown &shown) { return shown.window.data() == form; });
    if (m_popups.isEmpty()) m_animator.stop();
}

} // namespace notify
