#include "notify/NoticeQueue.h"

#include <QCoreApplication>

#include <algorithm>

namespace notify {

QString NoticeQueue::droppedReportText(int count)
{
    return QCoreApplication::translate("NoticeQueue", "%1 bildirim gösterilemedi").arg(count);
}

QString NoticeQueue::summaryText(int count)
{
    return QCoreApplication::translate("NoticeQueue", "%1 bildirim daha — Son bildirimler'e bakın").arg(count);
}

NoticeQueue::Decision NoticeQueue::arrive(const Notice &notice, bool cellFree, bool onScreen,
                                          const QList<bool> &replaceable)
{
    if (cellFree) {
        remove(notice.id);
        return {Arrival::Show, -1, ++m_order};
    }
    if (onScreen || contains(notice.id)) return {Arrival::Duplicate, -1, 0};
    const quint64 order = ++m_order;
    if (const auto oldest = std::find(replaceable.cbegin(), replaceable.cend(), true); oldest != replaceable.cend())
        return {Arrival::Replace, oldest - replaceable.cbegin(), order};
    ++m_kept;
    const int droppedBefore = m_dropped;
    insert({notice, order});
    // The newest is the one that made way only when every other waiting notice is the program's own.
    if (m_dropped > droppedBefore && !contains(notice.id)) return {Arrival::Dropped, -1, order};
    return {Arrival::Queued, -1, order};
}

void NoticeQueue::putBack(const Notice &notice, quint64 order)
{
    ++m_kept;
    insert({notice, order});
}

void NoticeQueue::insert(Waiting waiting)
{
    const auto at =
        std::find_if(m_waiting.begin(), m_waiting.end(), [&](const Waiting &w) { return w.order < waiting.order; });
    m_waiting.insert(at, std::move(waiting));
    for (qsizetype i = m_waiting.size() - 1; i >= 0 && m_waiting.size() > MaxQueued; --i)
        if (!m_waiting.at(i).notice.neverDropped) {
            m_waiting.removeAt(i);
            ++m_dropped;
        }
}

std::optional<NoticeQueue::Waiting> NoticeQueue::takeNext()
{
    if (m_waiting.isEmpty()) return std::nullopt;
    Waiting next = m_waiting.takeFirst();
    if (m_waiting.isEmpty()) drained();
    return next;
}

void NoticeQueue::drained()
{
    m_kept = 0;
}

std::optional<Notice> NoticeQueue::takeReport()
{
    if (!m_waiting.isEmpty() || m_dropped == 0) return std::nullopt;
    const int dropped = std::exchange(m_dropped, 0);
    return Notice{.title = droppedReportTitle(),
                  .text = droppedReportText(dropped),
                  .id = QStringLiteral("(dropped:%1)").arg(dropped),
                  .displayMs = DroppedReportMs,
                  .neverDropped = true};
}

bool NoticeQueue::contains(const QString &id) const
{
    return std::any_of(m_waiting.cbegin(), m_waiting.cend(), [&](const Waiting &w) { return w.notice.id == id; });
}

void NoticeQueue::remove(const QString &id)
{
    if (m_waiting.removeIf([&](const Waiting &w) { return w.notice.id == id; }) > 0 && m_waiting.isEmpty()) drained();
}

bool NoticeQueue::replaceTexts(const QString &id, const QString &title, const QString &text)
{
    bool found = false;
    for (Waiting &w : m_waiting)
        if (w.notice.id == id) {
            w.notice.title = title;
            w.notice.text = text;
            found = true;
        }
    return found;
}

void NoticeQueue::clear()
{
    m_waiting.clear();
    m_dropped = 0;
    m_kept = 0;
}

QList<Notice> NoticeQueue::waiting() const
{
    QList<Notice> result;
    result.reserve(m_waiting.size());
    for (const Waiting &w : m_waiting)
        result.append(w.notice);
    return result;
}

} // namespace notify
