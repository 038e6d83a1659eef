#pragma once

// The console-message notice protocol, the pure part: the key filter, the lenient parse, the typed
// reads with their conversions, the trimming, the folding into an identifier key, and the composition of a notice
// (title, final text, identifier, display time, sound flag). No widgets, no browser.

#include <QChar>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <optional>

namespace notify {

// Nesting of arrays and objects that parseNoticePayload accepts. nlohmann's parser itself is iterative, but dump(),
// copies and comparisons of a value recurse once per level; a deeper first value is treated as a parse failure.
inline constexpr std::size_t MaxNoticeDepth = 256;

// Both substrings present (ordinal, case-sensitive): "ntitle" and "nmsg", anywhere in the message (values too).
bool hasNoticeKeys(const QString &message);
// Those substrings.
QStringList noticeKeyTexts();

// Lenient parse of the first complete JSON value of the message (UTF-16 in, UTF-8 to the reader): leading blanks are
// skipped and whatever follows the first value is ignored, as with nlohmann's `stream >> json`. std::nullopt when it
// does not parse or nests deeper than MaxNoticeDepth. Never throws. The value need not be an object.
std::optional<nlohmann::json> parseNoticePayload(const QString &message);

// Typed reads by key with the conversions of the protocol. A null value counts as absent; absent gives the default
// (0, empty string, false); a top-level value that is not an object gives the defaults for every key.
qint32 readInt(const nlohmann::json &payload, const char *key);
QString readString(const nlohmann::json &payload, const char *key);
bool readBool(const nlohmann::json &payload, const char *key);

// The same conversions applied to one value (null -> default).
qint32 toInt(const nlohmann::json &value);
QString toString(const nlohmann::json &value);
bool toBool(const nlohmann::json &value);

// Trim leading and trailing code units <= U+0020 (blanks and control characters); inner ones stay.
QString trimNotice(const QString &s);

// Folding of one UTF-16 code unit into the upper-case ASCII key (Turkish letters folded, apostrophe to U+0000).
QChar foldChar(QChar c);
// foldChar on every code unit; the length is kept.
QString foldKey(const QString &s);

// "(" + foldKey(title) + "_" + foldKey(text) + ")".
QString noticeIdentifier(const QString &title, const QString &text);

// Longest title and text a notice keeps, in UTF-16 code units: more than a pop-up can show, and a page's huge payload
// is never held beyond the console message itself.
inline constexpr qsizetype MaxNoticeLength = 1000;

// The first `length` code units of s, one fewer when a surrogate pair would be split.
QString cutNotice(const QString &s, qsizetype length = MaxNoticeLength);

struct NoticeContent {
    QString title;
    QString text;
    QString id;
    int displayMs = 15000;
    bool sound = false;
};

// What a parsed notice shows: ntype, ntitle, nmsg and nsound become the title (as read, never trimmed), the text
// (for kinds 2 and 3 the sender, the part of nmsg before its first ":", over "Yeni Mesaj" or "Transfer İşlemi";
// trimmed for every kind), the identifier, the display time (kind 1: 5 minutes, others 15 s) and the sound flag. title
// and text are cut to MaxNoticeLength (for kinds 2 and 3 the sender's name, so that the kind's words stay), and the
// identifier is built from the cut strings.
NoticeContent composeNotice(const nlohmann::json &payload);

} // namespace notify
