#pragma once

#include "notify/ShownNotice.h"

#include <QList>
#include <QString>

namespace notify {

// The history of notices on disk: a JSON file of the newest notices, each with its time, title, text,
// identifier and marks. It holds the notices' texts, so it is the user's only (0600); it is replaced
// whole on every save. Where notices came from (a page's document, a web notification) is not kept:
// it means nothing to the next process.
class HistoryFile {
public:
    enum class Outcome { Missing, Loaded, SetAside };
    struct Loaded {
        QList<ShownNotice> notices;
        Outcome outcome = Outcome::Missing;
        // Where a damaged file was moved to.
        QString setAsidePath;
    };

    // Reads the file; a damaged one (not JSON of the history, unreadable) is renamed beside itself
    // ("history.json.damaged-<time>") so that a new one starts, and nothing is read from it.
    static Loaded read(const QString &path, int maxNotices);
    // Writes the notices (newest first); false with the reason when the file stays as it was.
    static bool write(const QString &path, const QList<ShownNotice> &notices, QString *reason = nullptr);

    static QByteArray encode(const QList<ShownNotice> &notices);
    // False when the bytes are not a history.
    static bool decode(const QByteArray &bytes, int maxNotices, QList<ShownNotice> &notices);
};

} // namespace notify
