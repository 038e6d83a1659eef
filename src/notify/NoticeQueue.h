#pragma once

#include "notify/Notice.h"

#include <QList>
#include <QString>

#include <optional>

namespace notify {

// The rules of the notices and the grid, on values alone: what becomes of a notice that arrives, which
// waiting notice is next when a cell frees, how many notices a flood kept from the screen, and when the
// report of the lost ones is due. The grid's state comes in as arguments; nothing here knows a window or
// a timer.
//
// The newest notice is shown at once: when every cell is taken it takes the cell of the oldest pop-up that
// may give it up (the caller says which may: not one that stays until it is closed, not one under the
// mouse), and the notice of that pop-up waits again. The waiting notices are kept newest first, so that a
// freed cell goes to the newest of them; at most MaxQueued wait, and beyond that the oldest make way and
// are counted, to be reported once nothing waits any more. The program's own notices about themselves
// (Notice::neverDropped) never make way.
class NoticeQueue {
public:
    // About one screen of pop-ups (49 cells at 1920 x 1080, 25 at 1366 x 768).
    static constexpr int MaxQueued = 40;
    // How long the report of dropped notices stays up.
    static constexpr int DroppedReportMs = 300000;
    static QString droppedReportTitle() { return QStringLiteral("Velmora Alarm"); }
    static QString droppedReportText(int count);
    // The pop-up that tells of the notices a flood kept from the screen, its count rising as it replaces itself.
    static QString summaryId() { return QStringLiteral("(more)"); }
    static QString summaryText(int count);
    static constexpr int SummaryMs = 15000;

    // What becomes of a notice that arrives.
    enum class Arrival {
        // A cell is free: it shows now (a twin of it that waited is forgotten).
        Show,
        // Every cell is taken: it takes the cell of the pop-up Decision::replaced, whose notice waits again.
        Replace,
        // No pop-up may give its cell up: it waits for a cell.
        Queued,
        // A notice with its identifier is on screen or waits already: dropped whole, which is no loss.
        Duplicate,
        // No pop-up may give its cell up and the queue is full of the program's own notices: this notice is
        // lost (and counted).
        Dropped,
    };
    struct Decision {
        Arrival arrival = Arrival::Show;
        // For Replace: the index, in replaceable, of the pop-up that gives its cell up.
        qsizetype replaced = -1;
        // The notice's place in the order of arrival, which it keeps while it waits again.
        quint64 order = 0;
    };
    // A notice with its place in the order of arrival.
    struct Waiting {
        Notice notice;
        quint64 order = 0;
    };

    // cellFree: the grid has a free cell; onScreen: a pop-up with the notice's identifier is up; replaceable:
    // for each pop-up on screen, the oldest shown first, whether it may give its cell up.
    Decision arrive(const Notice &notice, bool cellFree, bool onScreen, const QList<bool> &replaceable = {});
    // The notice of a pop-up that gave its cell up (or lost it with a smaller screen) waits again, at its
    // place among the others; it counts as kept from the screen by the flood.
    void putBack(const Notice &notice, quint64 order);
    // The next place in the order of arrival, for a notice that shows without arriving (the summary).
    quint64 nextOrder() { return ++m_order; }
    // The notice for a cell that is free, the newest first; none while nothing waits.
    std::optional<Waiting> takeNext();
    // Once nothing waits: the report of the notices lost since the last one, if any were; the count starts
    // again from 0. The report waits for a cell, not in the queue, so that no later notice can push it out.
    std::optional<Notice> takeReport();
    // How many notices the current flood kept from the screen (gave their cells up, waited or were lost as
    // they came); back to 0 once nothing waits.
    int keptFromScreen() const { return m_kept; }

    bool contains(const QString &id) const;
    void remove(const QString &id);
    // The waiting notice with this identifier shows title and text when its turn comes; false when none waits.
    bool replaceTexts(const QString &id, const QString &title, const QString &text);
    // Forgets the waiting notices, the count of the lost ones and the flood.
    void clear();

    // Newest first.
    QList<Notice> waiting() const;
    qsizetype size() const { return m_waiting.size(); }
    // Notices lost and not reported yet.
    int dropped() const { return m_dropped; }
    // Nothing waits and nothing is to be reported.
    bool idle() const { return m_waiting.isEmpty() && m_dropped == 0; }

private:
    // Puts the notice at its place, newest first, then makes the oldest that may make way go beyond the bound.
    void insert(Waiting waiting);
    void drained();

    QList<Waiting> m_waiting; // newest first
    int m_dropped = 0;
    int m_kept = 0;
    quint64 m_order = 0;
};

} // namespace notify
