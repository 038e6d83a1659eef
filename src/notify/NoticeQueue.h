#pragma once

#include "notify/Notice.h"

#include <QList>
#include <QString>

#include <optional>

namespace notify {

// The rules of the notices that wait for a pop-up, on values alone: what becomes of a notice that arrives,
// which notice is next when a cell frees, and when the report of the lost ones is due. The grid's state
// comes in as arguments; nothing here knows a window or a timer.
//
// The queue is bounded so that a flood never buries the newest notice: it holds at most MaxQueued
// notices, a new one that finds it full pushes the oldest out, and once the queue has drained a report
// tells how many were dropped. The program's own notices about itself (Notice::neverDropped) are never
// pushed out: the page's notices make way for them.
class NoticeQueue {
public:
    // About one screen of pop-ups (49 cells at 1920 x 1080, 25 at 1366 x 768): a notice pushed
    // after a flood is on screen within two display cycles.
    static constexpr int MaxQueued = 40;
    // How long the report of dropped notices stays up.
    static constexpr int DroppedReportMs = 300000;
    static QString droppedReportTitle() { return QStringLiteral("Velmora Alarm"); }
    static QString droppedReportText(int count);

    // What becomes of a notice that arrives.
    enum class Arrival {
        // A cell is free: it shows now (a twin of it that waited is forgotten).
        Show,
        // It waits for a cell.
        Queued,
        // A notice with its identifier is on screen or waits already: dropped whole, which is no loss.
        Duplicate,
        // The queue is full of the program's own notices: this page's notice is lost (and counted).
        Dropped,
    };
    // cellFree: the grid has a free cell; onScreen: a pop-up with the notice's identifier is up.
    Arrival arrive(const Notice &notice, bool cellFree, bool onScreen);
    // The notice for a cell that is free, oldest first; none while nothing waits.
    std::optional<Notice> takeNext();
    // Once nothing waits: the report of the notices lost since the last one, if any were; the count starts
    // again from 0. The report waits for a cell, not in the queue, so that no later notice can push it out.
    std::optional<Notice> takeReport();
    // Notices that must wait again (their cells went with a smaller screen), oldest first, ahead of those
    // waiting; beyond the bound the newest that may be dropped go.
    void requeue(const QList<Notice> &notices);

    bool contains(const QString &id) const;
    void remove(const QString &id);
    // The waiting notice with this identifier shows title and text when its turn comes; false when none waits.
    bool replaceTexts(const QString &id, const QString &title, const QString &text);
    // Forgets the waiting notices and the count of the lost ones.
    void clear();

    // Oldest first.
    const QList<Notice> &waiting() const { return m_waiting; }
    // Notices lost and not reported yet.
    int dropped() const { return m_dropped; }
    // Nothing waits and nothing is to be reported.
    bool idle() const { return m_waiting.isEmpty() && m_dropped == 0; }

private:
    // Drops the oldest (or else the newest) waiting notice that may be dropped and counts it; false when every
    // waiting notice is the program's own.
    bool dropOne(bool oldest);

    QList<Notice> m_waiting;
    int m_dropped = 0;
};

} // namespace notify
