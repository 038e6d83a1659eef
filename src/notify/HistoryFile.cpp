/*
 * Turns the list of shown notices into compact JSON and back, and moves it to and from disk.
 * Saving encodes the list and hands the bytes to WholeFileWrite. Loading checks size and I/O
 * first, then lets decode() judge the content. The class keeps no state, so a call depends on its
 * arguments and the file alone. Titles and texts are cut in both directions, so a file changed by
 * hand gets the same limits as a saved one.
 */
#include "notify/HistoryFile.h"

#include "notify/NoticeProtocol.h"
#include "settings/WholeFileWrite.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <sys/stat.h>

namespace notify {

Q_LOGGING_CATEGORY(lcHistory, "velmora.notify", QtWarningMsg)

namespace {
constexpr int Version = 1;
// Far more than 100 notices of 1,000 characters: anything larger is no history of ours.
constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;
} // namespace

QByteArray HistoryFile::encode(const QList<ShownNotice> &notices)
{
    QJsonArray list;
    for (const ShownNotice &n : notices) {
        QJsonObject o;
        // Stored in UTC and turned back to local time by decode(), so the moment stays right when
        // the time zone changes between runs.
        o.insert(QStringLiteral("at"), n.at.toUTC().toString(Qt::ISODateWithMs));
        // Cut as the pop-up cuts them, whatever the caller held.
        o.insert(QStringLiteral("title"), cutNotice(n.title));
        o.insert(QStringLiteral("text"), cutNotice(n.text));
        o.insert(QStringLiteral("id"), n.id.left(4 * MaxNoticeLength));
        o.insert(QStringLiteral("handled"), n.handled);
        o.insert(QStringLiteral("seen"), n.seen);
        o.insert(QStringLiteral("ringing"), n.ringing);
        list.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("version"), Version);
    root.insert(QStringLiteral("notices"), list);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Strict about structure, lenient about marks: one entry that is no object, or lacks a string
// title, text or id, rejects the whole file, while a missing mark reads as false. A failure
// halfway leaves the entries read so far in notices, which is why read() clears them.
bool HistoryFile::decode(const QByteArray &bytes, int maxNotices, QList<ShownNotice> &notices)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return false;
    const QJsonObject root = doc.object();
    // A missing or non-numeric version reads as 0 and is refused too.
    if (root.value(QStringLiteral("version")).toInt() != Version || !root.value(QStringLiteral("notices")).isArray())
        return false;
    notices.clear();
    for (const QJsonValue &v : root.value(QStringLiteral("notices")).toArray()) {
        if (!v.isObject()) return false;
        const QJsonObject o = v.toObject();
        const QJsonValue title = o.value(QStringLiteral("title")), text = o.value(QStringLiteral("text")),
                         id = o.value(QStringLiteral("id"));
        if (!title.isString() || !text.isString() || !id.isString()) return false;
        ShownNotice n;
        n.at = QDateTime::fromString(o.value(QStringLiteral("at")).toString(), Qt::ISODateWithMs).toLocalTime();
        n.title = cutNotice(title.toString());
        n.text = cutNotice(text.toString());
        n.id = id.toString();
        n.handled = o.value(QStringLiteral("handled")).toBool();
        n.seen = o.value(QStringLiteral("seen")).toBool();
        n.ringing = o.value(QStringLiteral("ringing")).toBool();
        // Entries beyond maxNotices are still checked, so a malformed one there also fails the
        // file. With the newest first, the oldest are left out.
        if (notices.size() < maxNotices) notices.append(n);
    }
    return true;
}

HistoryFile::Loaded HistoryFile::read(const QString &path, int maxNotices)
{
    Loaded result;
    QFile file(path);
    if (!file.exists()) return result;
    QByteArray bytes;
    // The size is tested before opening, so an oversized file is never loaded into memory; it is
    // set aside like a damaged one.
    bool ok = QFileInfo(path).size() <= MaxFileBytes && file.open(QIODevice::ReadOnly);
    if (ok) {
        bytes = file.readAll();
        ok = file.error() == QFileDevice::NoError;
        file.close();
    }
    // An empty file is what a first save that failed leaves: nothing to set aside.
    if (ok && bytes.isEmpty()) return result;
    if (ok && decode(bytes, maxNotices, result.notices)) {
        result.outcome = Outcome::Loaded;
        return result;
    }
    result.notices.clear();
    // Set aside, never deleted: the operator may still want what it held.
    const QString aside = path + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // QFile::rename does not overwrite, so a file already bearing this second's name has to go
    // first.
    QFile::remove(aside);
    if (QFile::rename(path, aside)) {
        result.setAsidePath = aside;
        qCWarning(lcHistory, "The history of notices could not be read; it was set aside as %s and a new one started.",
                  qPrintable(QFileInfo(aside).fileName()));
    } else {
        qCWarning(lcHistory, "The history of notices could not be read, nor set aside; a new one is started.");
    }
    // Also the outcome when the rename failed; setAsidePath is then empty.
    result.outcome = Outcome::SetAside;
    return result;
}

bool HistoryFile::write(const QString &path, const QList<ShownNotice> &notices, QString *reason)
{
    // The new file is made by QSaveFile with the old one's permissions: a first file is created private
    // here, so that the save keeps it so.
    const QByteArray file = QFile::encodeName(path);
    if (!QFileInfo::exists(path)) {
        // With 077 masked out, a file requested as 0666 is created as 0600. The mask belongs to
        // the whole process, so it is restored right after the open.
        const mode_t old = ::umask(077);
        QFile first(path);
        const bool made = first.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        ::umask(old);
        // NewOnly also fails when the file appeared since the check above; that is no error, and
        // the save goes on.
        if (!made && !QFileInfo::exists(path)) {
            if (reason) *reason = first.errorString();
            return false;
        }
    }
    ::chmod(file.constData(), 0600);
    const settings::WholeFileWrite w = settings::WholeFileWrite::write(path, encode(notices));
    if (!w.ok() && reason) *reason = w.reason();
    return w.ok();
}

} // namespace notify
