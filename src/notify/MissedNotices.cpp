#include "notify/MissedNotices.h"

#include "notify/HistoryFile.h"
#include "platform/Desktop.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QWidget>

#include <algorithm>

namespace notify {

Q_DECLARE_LOGGING_CATEGORY(lcHistory)

MissedNotices::MissedNotices(platform::Desktop &desktop, QWidget *window, QObject *parent)
    : QObject(parent), m_desktop(desktop), m_window(window)
{
    if (window) window->installEventFilter(this);
    m_listTimer.setSingleShot(true);
    connect(&m_listTimer, &QTimer::timeout, this, [this] {
        m_sinceList.start();
        Q_EMIT listChanged();
    });
}

void MissedNotices::tellChanged()
{
    Q_EMIT changed();
    if (m_listTimer.isActive()) return;
    if (!m_sinceList.isValid() || m_sinceList.elapsed() >= ListGapMs) {
        m_sinceList.start();
        Q_EMIT listChanged();
    } else {
        m_listTimer.start(int(ListGapMs - m_sinceList.elapsed()));
    }
}

// The writer's destructor writes what still waits.
MissedNotices::~MissedNotices() = default;

bool MissedNotices::inFront() const
{
    return m_desktop.windowInFront(m_window);
}

void MissedNotices::useHistoryFile(const QString &path, HistoryWriter::Write write)
{
    m_historyFile = path;
    m_writer = std::make_unique<HistoryWriter>(path, std::move(write));
    HistoryFile::Loaded loaded = HistoryFile::read(path, MaxRecent);
    // What came before the file was read (nothing, at start) stays in front of it.
    m_recent.append(loaded.notices);
    sortAndTrim();
    tellChanged();
}

void MissedNotices::touched()
{
    if (m_writer) m_writer->save(m_recent);
    tellChanged();
}

void MissedNotices::sortAndTrim()
{
    // Unhandled first; within each part the newest first (the order they came in, for equal times).
    std::stable_sort(m_recent.begin(), m_recent.end(),
                     [](const ShownNotice &a, const ShownNotice &b) { return !a.handled && b.handled; });
    // Too many: the oldest handled go first, then the oldest unhandled.
    while (m_recent.size() > MaxRecent)
        m_recent.removeLast();
}

void MissedNotices::add(const ShownNotice &notice)
{
    ShownNotice n = notice;
    n.seen = n.seen || inFront();
    m_recent.prepend(n);
    sortAndTrim();
    touched();
}

void MissedNotices::clicked(const QString &id)
{
    bool found = false;
    for (ShownNotice &n : m_recent)
        if (n.id == id && !n.handled) {
            n.handled = true;
            found = true;
        }
    if (!found) return;
    // A handled notice goes below the unhandled ones, among the handled by its time.
    std::stable_sort(m_recent.begin(), m_recent.end(), [](const ShownNotice &a, const ShownNotice &b) {
        if (a.handled != b.handled) return !a.handled;
        return a.handled && a.at > b.at;
    });
    sortAndTrim();
    touched();
    Q_EMIT handled(id);
}

void MissedNotices::seen()
{
    bool any = false;
    for (ShownNotice &n : m_recent)
        if (!n.seen) {
            n.seen = true;
            any = true;
        }
    if (any) touched();
}

void MissedNotices::clear()
{
    m_recent.clear();
    touched();
}

int MissedNotices::count() const
{
    return int(
        std::count_if(m_recent.cbegin(), m_recent.cend(), [](const ShownNotice &n) { return !n.seen && !n.handled; }));
}

QString MissedNotices::label(const ShownNotice &notice)
{
    QString text = notice.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString title = notice.title;
    title.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    // The menu would take "&" for a shortcut's mark.
    QString label =
        notice.at.toString(QStringLiteral("HH:mm")) + QStringLiteral("  ") + title + QStringLiteral(" — ") + text;
    return label.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QStringList MissedNotices::labels() const
{
    QStringList result;
    for (const ShownNotice &n : m_recent)
        result.append(label(n));
    return result;
}

bool MissedNotices::eventFilter(QObject *watched, QEvent *event)
{
    // Qt may still take a hidden window for the active one, and then reports no activation when it comes
    // back: its showing counts too.
    if (watched == m_window) switch (event->type()) {
        case QEvent::WindowActivate:
            seen();
            break;
        case QEvent::Show:
        case QEvent::ActivationChange:
        case QEvent::WindowStateChange:
            if (inFront()) seen();
            break;
        default:
            break;
        }
    return QObject::eventFilter(watched, event);
}

} // namespace notify
