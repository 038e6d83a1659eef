#include "settings/SettingsFile.h"
#include "settings/ProgramFiles.h"
#include "settings/WholeFileWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QStringDecoder>

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace settings {

Q_LOGGING_CATEGORY(lcSettings, "velmora.settings", QtWarningMsg)

namespace {

const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

QStringList splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.sliced(start, i - start).toString());
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    // A final line end closes the last line; it does not open an empty one.
    if (start < text.size()) lines.append(text.sliced(start).toString());
    return lines;
}

// Unicode case folding rather than the user's locale: under a Turkish locale "program_kisayol" must still match
// "PROGRAM_KISAYOL", although the upper case of "i" is "İ" there.
bool isEntryOf(const QString &line, QStringView name)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0;
}

// The file a save really replaces: QSaveFile follows symbolic links and writes beside their target.
QFileInfo savedFile(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? QFileInfo(path) : info;
}

// QSaveFile gives its new file the name "<file>.XXXXXX" (six ASCII letters) beside the old one: for the whole save
// where the file system has no unnamed files, otherwise for the moment between naming and renaming it. A save killed
// then leaves that file behind; only plain files of exactly that pattern are removed, nothing else beside them.
void removeStaleTemporaries(const QFileInfo &target)
{
    const QString prefix = target.fileName() + u'.';
    QDirIterator it(target.absolutePath(), QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix)) continue;
        // QDir counts a dangling link among the files, whatever the filter says.
        if (it.fileInfo().isSymLink() || !it.fileInfo().isFile()) continue;
        const bool letters = std::all_of(name.cbegin() + prefix.size(), name.cend(),
                                         [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); });
        if (letters) QFile::remove(path);
    }
}

bool hasLineBreak(QStringView text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

QString readError(const QString &path, const QString &reason)
{
    return SettingsFile::tr("Ayar dosyası okunamadı:\n%1\n\n%2").arg(QDir::toNativeSeparators(path), reason);
}

QString writeError(const QString &path, const QString &reason)
{
    return SettingsFile::tr("Ayar dosyası kaydedilemedi; dosya değiştirilmedi:\n%1\n\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

void report(QString *error, const QString &message)
{
    if (error) *error = message;
}

// The name as isEntryOf compares it: each code point case-folded on its own, as QString's case-insensitive
// comparison does, so that equal keys are exactly the names that compare equal.
QString foldedName(QStringView name)
{
    QString folded;
    folded.reserve(name.size());
    for (const char32_t c : name.toUcs4())
        folded.append(QStringView(QChar::fromUcs4(QChar::toCaseFolded(c))));
    return folded;
}

// One version of a file: any change by any program gives another device, inode, size or time.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    explicit FileIdentity(const struct stat &st)
        : device(st.st_dev), inode(st.st_ino), size(st.st_size), modified(st.st_mtim), changed(st.st_ctim)
    {
    }
    FileIdentity() = default;

    bool operator==(const FileIdentity &other) const
    {
        const auto same = [](const timespec &a, const timespec &b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return device == other.device && inode == other.inode && size == other.size && same(modified, other.modified) &&
               same(changed, other.changed);
    }
};

// The file's bytes, without its byte-order mark; the identity of what was read when identity is given (none when
// the system does not say). False with the reason when it cannot be read.
bool loadBytes(const QString &path, QByteArray &bytes, QString &reason, std::optional<FileIdentity> *identity = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = SettingsFile::tr("Dosya açılamadı (%1).").arg(file.errorString());
        return false;
    }
    if (identity) {
        // Of the open file, before it is read: a change during the read gives a newer identity than this one.
        struct stat st;
        if (::fstat(file.handle(), &st) == 0) identity->emplace(st);
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reason = SettingsFile::tr("Dosya okunurken hata oluştu (%1).").arg(file.errorString());
        return false;
    }
    if (bytes.startsWith(Utf8Bom)) bytes.remove(0, Utf8Bom.size());
    return true;
}

// Strict decoding, so that bytes which are not UTF-8 are never replaced and then written back; only the one mark
// already removed is skipped.
std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// Whether bytes hold at least one well-formed UTF-8 sequence of more than one byte.
bool holdsUtf8Sequence(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const qsizetype length = lead >= 0xC2 && lead <= 0xDF   ? 2
                                 : lead >= 0xE0 && lead <= 0xEF ? 3
                                 : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                : 0;
        if (length > 0 && i + length <= bytes.size() && decodeUtf8(bytes.sliced(i, length))) return true;
    }
    return false;
}

// A line in Windows-1254 (and so ISO-8859-9, which lacks only its 0x80-0x9F letters), as Turkish editors save it:
// Latin-1 but for six letters, and Windows' signs at 0x80-0x9F. None for bytes that Windows-1254 leaves undefined,
// and for a line that also holds UTF-8 letters, which would be read as mojibake.
std::optional<QString> decodeWindows1254(QByteArrayView bytes)
{
    static constexpr char16_t Low[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0,      0,
                                         0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0,      0x0178};
    if (holdsUtf8Sequence(bytes)) return std::nullopt;
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        char16_t c = b;
        if (b >= 0x80 && b <= 0x9F)
            c = Low[b - 0x80];
        else if (b == 0xD0)
            c = 0x011E; // Ğ
        else if (b == 0xDD)
            c = 0x0130; // İ
        else if (b == 0xDE)
            c = 0x015E; // Ş
        else if (b == 0xF0)
            c = 0x011F; // ğ
        else if (b == 0xFD)
            c = 0x0131; // ı
        else if (b == 0xFE)
            c = 0x015F; // ş
        if (c == 0) return std::nullopt;
        text.append(QChar(c));
    }
    return text;
}

// One line of the file as read.
struct Line {
    QString text;
    // The line's bytes when they are neither UTF-8 nor Windows-1254: no entry, kept as they are by a save.
    QByteArray unreadable;
    bool isEntryOf(QStringView name) const;
};

QList<Line> toLines(const QStringList &texts)
{
    QList<Line> lines;
    lines.reserve(texts.size());
    for (const QString &text : texts)
        lines.append({text, {}});
    return lines;
}

// The file's lines. A line that is not UTF-8 (an editor that saved it in another encoding) costs that line only:
// Windows-1254 text is read as such, anything else is left out, each said once in a warning that names the line,
// never its text, which may be a secret. warnings: what to say, appended.
QList<Line> decodeLines(const QByteArray &bytes, QStringList *warnings)
{
    if (const std::optional<QString> text = decodeUtf8(bytes)) return toLines(splitLines(*text));
    QList<Line> lines;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        const QByteArrayView raw = QByteArrayView(bytes).sliced(start, end - start);
        const qsizetype number = lines.size() + 1;
        if (std::optional<QString> text = decodeUtf8(raw)) {
            lines.append({std::move(*text), {}});
        } else if (std::optional<QString> turkish = decodeWindows1254(raw)) {
            lines.append({std::move(*turkish), {}});
            if (warnings)
                warnings->append(
                    QStringLiteral("line %1 is not UTF-8; it was read as Windows-1254 (Turkish)").arg(number));
        } else {
            lines.append({{}, raw.toByteArray()});
            if (warnings)
                warnings->append(
                    QStringLiteral("line %1 is neither UTF-8 nor Windows-1254 text; it is ignored").arg(number));
        }
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        take(i);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < bytes.size()) take(bytes.size());
    return lines;
}

bool Line::isEntryOf(QStringView name) const
{
    return unreadable.isEmpty() && settings::isEntryOf(text, name);
}

qsizetype indexOfName(const QList<Line> &lines, QStringView name)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].isEntryOf(name)) return i;
    return -1;
}

// The program looks values up one at a time, often, and settings.dat may be large: what a read found is kept per
// path while the file there is the same, unchanged one, and shared by every SettingsFile of the process. A change by
// another program gives the file another identity and is read at the next lookup; the program's own saves drop what
// was kept. File times are only as fine as the file system's clock tick, so a change within the tick of the last one
// could keep the identity: a file changed in the last seconds is read again at every lookup until it has been quiet
// for longer than that.
class ReadCache {
public:
    struct Entry {
        bool ok = true;
        QString reason;
        QHash<QString, QString> values; // the first value of each name, by foldedName
    };

    static ReadCache &instance()
    {
        static ReadCache cache;
        return cache;
    }

    std::shared_ptr<const Entry> entry(const QString &path)
    {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
            // No file (or none that can be reached): no values, and nothing to keep.
            forget(path);
            return std::make_shared<const Entry>();
        }
        const FileIdentity now(st);
        {
            const QMutexLocker lock(&m_mutex);
            const auto it = m_entries.constFind(path);
            if (it != m_entries.cend() && it->identity == now) return it->entry;
        }

        auto entry = std::make_shared<Entry>();
        std::optional<FileIdentity> read;
        QByteArray bytes;
        QStringList warnings;
        entry->ok = loadBytes(path, bytes, entry->reason, &read);
        if (entry->ok) {
            if (const std::optional<QString> text = decodeUtf8(bytes)) {
                collectValues(*text, entry->values);
            } else {
                for (const Line &line : decodeLines(bytes, &warnings))
                    if (line.unreadable.isEmpty()) collectValues(line.text, entry->values);
            }
        }

        const QMutexLocker lock(&m_mutex);
        m_entries.remove(path);
        // Once per version of the file, however often a file that is still changing is read again.
        if (!warnings.isEmpty() && read && m_warned.value(path) != *read) {
            m_warned.insert(path, *read);
            for (const QString &warning : std::as_const(warnings))
                qCWarning(lcSettings).noquote() << QDir::toNativeSeparators(path) + u':' << warning;
        }
        if (read && isSettled(*read)) {
            // A few paths at most in the program; tests use many.
            if (m_entries.size() >= MaxPaths) m_entries.clear();
            m_entries.insert(path, {*read, entry});
        }
        return entry;
    }

    void forget(const QString &path)
    {
        const QMutexLocker lock(&m_mutex);
        m_entries.remove(path);
    }

private:
    static constexpr qsizetype MaxPaths = 16;
    // Longer than the tick of the file systems' clocks (a jiffy on Linux, two seconds on FAT).
    static constexpr time_t SettledSeconds = 3;

    struct Kept {
        FileIdentity identity;
        std::shared_ptr<const Entry> entry;
    };

    static bool isSettled(const FileIdentity &identity)
    {
        timespec now{};
        if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
        const time_t latest = std::max(identity.modified.tv_sec, identity.changed.tv_sec);
        return latest + SettledSeconds < now.tv_sec;
    }

    // The lines as splitLines gives them; the first entry of each name wins.
    static void collectValues(QStringView text, QHash<QString, QString> &values)
    {
        qsizetype start = 0;
        const auto take = [&](qsizetype end) {
            const QStringView line = text.sliced(start, end - start);
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0) return;
            const QString key = foldedName(line.left(eq));
            if (!values.contains(key)) values.insert(key, line.sliced(eq + 1).toString());
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c != u'\r' && c != u'\n') continue;
            take(i);
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            start = i + 1;
        }
        if (start < text.size()) take(text.size());
    }

    QMutex m_mutex;
    QHash<QString, Kept> m_entries;
    QHash<QString, FileIdentity> m_warned; // the version of each file whose lines were last warned of
};

// The file's lines; no file gives none. False with the reason when it cannot be read.
bool loadLines(const QString &path, QList<Line> &lines, QString &reason)
{
    lines.clear();
    if (!QFileInfo::exists(path)) return true;
    QByteArray bytes;
    if (!loadBytes(path, bytes, reason)) return false;
    // The reads have warned of the lines already.
    lines = decodeLines(bytes, nullptr);
    return true;
}

} // namespace

SettingsFile::SettingsFile(QString path) : m_path(std::move(path)) {}

QString SettingsFile::readValue(const QString &name, const QString &defaultValue, QString *error) const
{
    const std::shared_ptr<const ReadCache::Entry> entry = ReadCache::instance().entry(m_path);
    if (!entry->ok) {
        report(error, readError(m_path, entry->reason));
        return defaultValue;
    }
    report(error, QString());
    // A name that is not valid UTF-16 matches no line of a file that is valid UTF-8.
    if (!name.isValidUtf16()) return defaultValue;
    const QString value = entry->values.value(foldedName(name));
    return value.isEmpty() ? defaultValue : value;
}

bool SettingsFile::writeValue(const QString &name, const QString &value, QString *error) const
{
    return writeValues({{name, value}}, error);
}

bool SettingsFile::writeValues(const QList<std::pair<QString, QString>> &entries, QString *error) const
{
    for (const auto &[name, value] : entries) {
        if (name.isEmpty() || name.contains(u'=') || hasLineBreak(name) || !name.isValidUtf16()) {
            report(error, writeError(m_path, SettingsFile::tr("Ayar adı geçersiz: \"%1\". Ad boş olamaz; \"=\", satır "
                                                              "sonu ya da geçersiz karakter içeremez.")
                                                 .arg(name)));
            return false;
        }
        if (hasLineBreak(value) || !value.isValidUtf16()) {
            report(error, writeError(m_path, SettingsFile::tr("\"%1\" ayarının değeri satır sonu ya da geçersiz "
                                                              "karakter içeremez.")
                                                 .arg(name)));
            return false;
        }
    }

    QList<Line> lines;
    QString reason;
    if (!loadLines(m_path, lines, reason)) {
        report(error, writeError(m_path, reason));
        return false;
    }

    for (const auto &entry : entries) {
        // Not a structured binding: clang 14, which builds the fuzz targets, cannot capture one in a lambda.
        const QString &name = entry.first;
        const QString &value = entry.second;
        if (!value.isEmpty()) {
            const QString line = name + u'=' + value;
            const qsizetype index = indexOfName(lines, name);
            if (index >= 0)
                lines[index] = {line, {}};
            else
                lines.append({line, {}});
        } else {
            // Every line of the name, not only the first: otherwise a cleared setting would come back from a
            // duplicate.
            lines.removeIf([&name](const Line &line) { return line.isEntryOf(name); });
        }
    }

    // UTF-8 throughout, but for a line that could not be read: the user's bytes are not the program's to drop.
    QByteArray bytes = Utf8Bom;
    for (const Line &line : std::as_const(lines)) {
        bytes += line.unreadable.isEmpty() ? line.text.toUtf8() : line.unreadable;
        bytes += "\r\n";
    }

    const WholeFileWrite saved = WholeFileWrite::write(m_path, bytes);
    switch (saved.failure()) {
    case WholeFileWrite::Failure::None:
        break;
    case WholeFileWrite::Failure::Open:
        report(error, writeError(m_path, SettingsFile::tr("Yeni dosya oluşturulamadı (%1).").arg(saved.reason())));
        return false;
    case WholeFileWrite::Failure::Write:
        report(error, writeError(m_path, SettingsFile::tr("Yeni dosya yazılamadı (%1).").arg(saved.reason())));
        return false;
    case WholeFileWrite::Failure::Commit:
        report(error, writeError(m_path, SettingsFile::tr("Yeni dosya kaydedilemedi (%1).").arg(saved.reason())));
        return false;
    }
    ReadCache::instance().forget(m_path);
    // After the save, so that a failed save leaves the folder as it was.
    removeStaleTemporaries(savedFile(m_path));
    report(error, QString());
    return true;
}

QString settingsFilePath()
{
    return settings::ProgramFiles::current().settingsFile();
}

QString readValue(const QString &name, const QString &defaultValue, QString *error)
{
    return SettingsFile(settingsFilePath()).readValue(name, defaultValue, error);
}

bool writeValue(const QString &name, const QString &value, QString *error)
{
    return SettingsFile(settingsFilePath()).writeValue(name, value, error);
}

} // namespace settings
