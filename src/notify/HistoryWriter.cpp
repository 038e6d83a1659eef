#include "notify/HistoryWriter.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QThread>

#include <utility>

namespace notify {

Q_DECLARE_LOGGING_CATEGORY(lcHistory)

HistoryWriter::HistoryWriter(QString path, Write write, QObject *parent)
    : QObject(parent), m_path(std::move(path)), m_write(std::move(write)), m_thread(std::make_unique<QThread>()),
      m_worker(new QObject)
{
    m_thread->setObjectName(QStringLiteral("historyWriter"));
    m_worker->moveToThread(m_thread.get());
    connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start(QThread::LowPriority);
    m_gap.setSingleShot(true);
    m_gap.setInterval(GapMs);
    connect(&m_gap, &QTimer::timeout, this, &HistoryWriter::startWrite);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &HistoryWriter::startWrite);
}

HistoryWriter::~HistoryWriter()
{
    finish();
}

void HistoryWriter::setIntervals(int gapMs, int firstRetryMs)
{
    m_gap.setInterval(gapMs);
    m_firstRetryMs = firstRetryMs;
}

void HistoryWriter::save(const QList<ShownNotice> &notices)
{
    if (m_finished) return;
    m_pending = notices;
    startWrite();
}

void HistoryWriter::startWrite()
{
    // The gap counts from the start of the last write; after a failure the pause decides.
    if (!m_pending || m_running || m_finished || m_gap.isActive() || m_retry.isActive()) return;
    m_writing = *std::exchange(m_pending, std::nullopt);
    m_running = true;
    m_gap.start();
    QMetaObject::invokeMethod(m_worker, [this, write = m_write, path = m_path, notices = m_writing] {
        QString reason;
        const bool ok = write(path, notices, &reason);
        // Queued to this object: after finish() nobody waits for it, and it is dropped with the object.
        QMetaObject::invokeMethod(
            this, [this, ok, reason] { onWritten(ok, reason); }, Qt::QueuedConnection);
    });
}

void HistoryWriter::onWritten(bool ok, const QString &reason)
{
    m_running = false;
    if (ok) {
        if (std::exchange(m_failing, false)) qCInfo(lcHistory, "The history of notices is saved again.");
        m_retryMs = 0;
    } else {
        // Once per run of failures: a file system that stays away must not fill the log.
        if (!std::exchange(m_failing, true))
            qCWarning(lcHistory, "The history of notices could not be saved (%s); it is tried again later.",
                      qPrintable(reason));
        if (!m_pending) m_pending = m_writing;
        m_retryMs = m_retryMs == 0 ? m_firstRetryMs : qMin(m_retryMs * 2, LastRetryMs);
        m_retry.start(m_retryMs);
    }
    m_writing.clear();
    Q_EMIT written(ok);
    startWrite();
}

bool HistoryWriter::finish()
{
    if (m_finished) return true;
    m_finished = true;
    m_gap.stop();
    m_retry.stop();
    if (m_pending) {
        // Behind the write under way, on the same thread: the newest state is the last one written.
        QMetaObject::invokeMethod(m_worker, [write = m_write, path = m_path, notices = *m_pending] {
            QString reason;
            if (!write(path, notices, &reason))
                qCWarning(lcHistory, "The history of notices could not be saved at the end: %s", qPrintable(reason));
        });
        m_pending.reset();
    }
    // Posted behind the writes: quit() alone would leave what waits in the thread's queue unwritten.
    QMetaObject::invokeMethod(m_worker, [] { QThread::currentThread()->quit(); });
    if (m_thread->wait(QDeadlineTimer(StopWaitMs))) return true;
    // Destroying a thread that still runs would abort the program: the hung write is left to the end of the
    // process.
    qCWarning(lcHistory,
              "The history of notices could not be saved in time at the end; the file system does not answer.");
    (void)m_thread.release();
    return false;
}

} // namespace notify
