#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>

class QTimer;
class QWebEngineProfile;

namespace tools {

// Makes the engine write its cookie store to the profile's "Cookies" database now, and tells when it has.
// The engine has no call for it: it writes changes in batches, 30 seconds after the first pending change
// or as soon as 512 changes are pending. So a throw-away cookie is set and deleted until that many are
// pending (what was pending before is written in the same transaction), and the database is watched
// until the write is over. The throw-away cookie is not left anywhere.
class CookieFlush : public QObject {
    Q_OBJECT
public:
    explicit CookieFlush(QWebEngineProfile *profile, QObject *parent = nullptr);

    // done(true) once the database has been written; done(false) when the profile keeps no cookies on
    // disk or nothing was written within 10 seconds. One flush at a time: a second call while one runs
    // only joins it.
    void flush(std::function<void(bool ok)> done);

    QString databasePath() const;

private:
    void poll();
    void finish(bool ok);

    QPointer<QWebEngineProfile> m_profile;
    QTimer *m_timer;
    QList<std::function<void(bool)>> m_waiting;
    QDateTime m_before;
    qint64 m_beforeSize = -1;
    QDateTime m_seen;
    int m_polls = 0;
};

} // namespace tools
