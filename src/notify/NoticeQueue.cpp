#include "notify/NoticeQueue.h"

#include <QCoreApplication>

#include <algorithm>

namespace notify {

QString NoticeQueue::droppedReportText(int count)
{
    return QCoreApplication::translate("NoticeQueue", "%1 bildirim gösterilemedi").arg(count);
}

NoticeQueue::Arrival NoticeQueue::arrive(const Notice &notice, bool cellFree, bool onScreen)
{
    if (cellFree) {
        remove(notice.id);
        return Arrival::Show;
    }
    if (onScreen || contains(notice.id)) return Arrival::Duplicate;
    // The program's own notices may make the queue longer than its bound; a page's notice that finds it full of
    // them is the one dropped.
    if (m_waiting.size() >= MaxQueued && !dropOne(true) && !notice.neverDropped) {
        ++m_dropped;
        return Arrival::Dropped;
    }
    m_waiting.append(notice);
    return Arrival::Queued;
}

std::optional<Notice> NoticeQueue::takeNext()
{
    if (m_waiting.isEmpty()) return std::nullopt;
    return m_waiting.takeFirst();
}

std::optional<Notice> NoticeQueue::takeReport()
{
    if (!m_waiting.isEmpty() || m_dropped == 0) return std::nullopt;
    const int dropped = std::exchange(m_dropped, 0);
    return Notice{.title = droppedReportTitle(),
                  .text = droppedReportText(dropped),
                  .id = QStringLiteral("(dropped:%1)").arg(dropped),
                  .displayMs = DroppedReportMs};
}

void NoticeQueue::requeue(const QList<Notice> &notices)
{
    m_waiting = notices + m_waiting;
    while (m_waiting.size() > MaxQueued && dropOne(false)) {
    }
}

bool NoticeQueue::dropOne(bool oldest)
{
    const qsizetype n = m_waiting.size();
    for (qsizetype k = 0; k < n; ++k) {
        const qsizetype i = oldest ? k : n - 1 - k;
        if (m_waiting.at(i).neverDropped) continue;
        m_waiting.removeAt(i);
        ++m_dropped;
        return true;
    }
    return false;
}

bool NoticeQueue::contains(const QString &id) const
{
    return std::any_of(m_waiting.cbegin(), m_waiting.cend(), [&](const Notice &n) { return n.id == id; });
}

void NoticeQueue::remove(const QString &id)
{
    m_waiting.removeIf([&](const Notice &n) { return n.id == id; });
}

bool NoticeQueue::replaceTexts(const QString &id, const QString &title, const QString &text)
{
    bool found = false;
    for (Notice &n : m_waiting)
        if (n.id == id) {
            n.title = title;
            n.text = text;
            found = true;
        }
    return found;
}

void NoticeQueue::clear()
{
    m_waiting.clear();
    m_dropped = 0;
}

} // namespace notify
