#pragma once

#include "notify/ShownNotice.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace notify {

// Writes the history's file on a thread of its own, so that a slow or hung file system (a network home)
// never holds the notices up. A flood writes at most once a gap: states that come while a write runs or
// the gap lasts wait, and only the newest of them is written. A failed write is tried again after a pause
// that grows, whether or not another notice comes. finish() (and the destructor) waits for the write under
// way and writes what still waits, so that a normal stop loses nothing.
class HistoryWriter : public QObject {
    Q_OBJECT
public:
    // Runs on the writer's thread; false with the reason (which names no notice) when the file stays as it was.
    using Write = std::function<bool(const QString &path, const QList<ShownNotice> &notices, QString *reason)>;

    static constexpr int GapMs = 1000;
    static constexpr int FirstRetryMs = 5000;
    static constexpr int LastRetryMs = 5 * 60 * 1000;
    // A hung file system must not keep the program from ending for ever.
    static constexpr int StopWaitMs = 30000;

    explicit HistoryWriter(QString path, Write write, QObject *parent = nullptr);
    ~HistoryWriter() override;

    // The newest state; the list is shared, not copied, until it changes.
    void save(const QList<ShownNotice> &notices);
    // Waits for the write under way and writes what waits; false when that did not end within StopWaitMs.
    // Later saves are not written.
    bool finish();
    // Nothing waits to be written and no write runs.
    bool idle() const { return !m_pending && !m_running; }
    void setIntervals(int gapMs, int firstRetryMs);

Q_SIGNALS:
    // A write ended.
    void written(bool ok);

private:
    void startWrite();
    void onWritten(bool ok, const QString &reason);

    const QString m_path;
    const Write m_write;
    std::unique_ptr<QThread> m_thread;
    QObject *m_worker = nullptr; // lives on m_thread, deleted with it
    std::optional<QList<ShownNotice>> m_pending;
    QList<ShownNotice> m_writing;
    bool m_running = false;
    bool m_finished = false;
    bool m_failing = false;
    int m_firstRetryMs = FirstRetryMs;
    int m_retryMs = 0;
    QTimer m_gap;
    QTimer m_retry;
};

} // namespace notify
