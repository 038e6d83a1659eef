#pragma once

#include "notify/HistoryFile.h"
#include "notify/HistoryWriter.h"
#include "notify/ShownNotice.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

class QWidget;

namespace platform {
class Desktop;
}

namespace notify {

// What the user has not seen or not handled. A notice shown while the main window is hidden or not in
// front counts as missed (the tray's bell) until the window comes forward (by any way) or it is
// handled: its pop-up or its entry of the tray's list clicked. Keeps the newest notices for the tray's
// list, unhandled first; with a history file they last across restarts.
class MissedNotices : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxRecent = 100;

    MissedNotices(platform::Desktop &desktop, QWidget *window, QObject *parent = nullptr);
    ~MissedNotices() override;

    // Reads the history from path (a damaged file is set aside) and keeps it there from now on, written by
    // write on a thread of its own (see HistoryWriter).
    void useHistoryFile(const QString &path, HistoryWriter::Write write = &HistoryFile::write);
    const QString &historyFile() const { return m_historyFile; }
    // Null until a history file is used.
    HistoryWriter *historyWriter() const { return m_writer.get(); }

    void add(const ShownNotice &notice);
    // The pop-up or list entry with this identifier was clicked: the notice is handled.
    void clicked(const QString &id);
    // The window is in front: nothing is missed any more.
    void seen();
    // "Listeyi temizle": the list and its file are emptied.
    void clear();

    // Missed: neither seen nor handled.
    int count() const;
    // The kept notices: unhandled first, each part newest first.
    const QList<ShownNotice> &recent() const { return m_recent; }
    // "HH:MM  title — text" for the tray's list, on one line.
    static QString label(const ShownNotice &notice);
    QStringList labels() const;

    // listChanged() comes at most this often.
    static constexpr int ListGapMs = 20;

Q_SIGNALS:
    void changed();
    // changed(), at most once per ListGapMs, for a view that rebuilds the whole list (the tray's menu), which a
    // flood would otherwise rebuild once per notice; the first change after a pause is told at once, the last
    // one of a flood at the end of its gap.
    void listChanged();
    // A notice was handled (its pop-up or its list entry clicked).
    void handled(const QString &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inFront() const;
    void sortAndTrim();
    void touched();
    void tellChanged();

    platform::Desktop &m_desktop;
    QPointer<QWidget> m_window;
    QList<ShownNotice> m_recent;
    QString m_historyFile;
    std::unique_ptr<HistoryWriter> m_writer;
    QTimer m_listTimer;
    QElapsedTimer m_sinceList;
};

} // namespace notify
