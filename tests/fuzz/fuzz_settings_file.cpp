// libFuzzer target of the settings file: reading and saving against a model of the file kept here.
//
// An input is the file's bytes, then up to eight saves, each a NUL byte followed by the name, byte 01 and the value
// (UTF-8, broken bytes replaced; without byte 01 the value is empty, which clears the name). An input without file
// bytes starts without a file. Each run starts in a fresh folder holding the file, a temporary left by an interrupted
// save and a backup of the user's. The model splits the file's bytes into lines and reads each as UTF-8, else as
// Windows-1254 (no undefined byte, no UTF-8 sequence beside the other bytes), else as no entry whose bytes a save
// keeps. The target aborts when a read or a save disagrees with the model: a value saved that does not read back, a
// cleared name that still reads, a line other than the saved name's that moves or changes (a line read as
// Windows-1254 is written in UTF-8), a refusal or a failure that changes the file, a stale temporary that survives a
// save, or another file that a save touches.
#include "settings/SettingsFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

const QByteArray Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QString Default = QStringLiteral("\u2400varsay\u0131lan");
const QString StaleName = QStringLiteral("settings.dat.QxZyWv");
const QString BackupName = QStringLiteral("settings.dat.bak");
constexpr int MaxSaves = 8;

QByteArray input;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "settings file: %s\ninput (hex): %s\n", what, input.toHex().constData());
    std::abort();
}

#define EXPECT(condition)                                                                                              \
    do {                                                                                                               \
        if (!(condition)) fail(#condition);                                                                            \
    } while (false)

// Strict UTF-8, written apart from Qt's decoder so that the two check each other: no overlong forms, no surrogates,
// nothing beyond U+10FFFF, no cut sequence.
std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    QString text;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int length = lead < 0x80                    ? 1
                           : lead >= 0xC2 && lead <= 0xDF ? 2
                           : (lead & 0xF0) == 0xE0        ? 3
                           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                          : 0;
        if (length == 0 || i + length > bytes.size()) return std::nullopt;
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            point = point << 6 | (next & 0x3F);
        }
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
        // By hand: QString::fromUcs4 would drop a leading U+FEFF.
        if (point >= 0x10000) {
            text += QChar(QChar::highSurrogate(point));
            text += QChar(QChar::lowSurrogate(point));
        } else {
            text += QChar(char16_t(point));
        }
        i += length;
    }
    return text;
}

// A line as the model reads it: its text, or the bytes of a line that reads as neither encoding.
struct Line {
    QString text;
    std::optional<QByteArray> unreadable;
};

// Windows-1254 by its code chart, apart from the reader's table.
std::optional<QString> decodeWindows1254(const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        for (int length = 2; length <= 4; ++length)
            if (static_cast<unsigned char>(bytes[i]) >= 0xC2 && i + length <= bytes.size() &&
                decodeUtf8(bytes.mid(i, length)))
                return std::nullopt;
    const QHash<int, char16_t> chart{
        {0x80, u'€'}, {0x82, u'‚'}, {0x83, u'ƒ'}, {0x84, u'„'}, {0x85, u'…'}, {0x86, u'†'}, {0x87, u'‡'}, {0x88, u'ˆ'},
        {0x89, u'‰'}, {0x8A, u'Š'}, {0x8B, u'‹'}, {0x8C, u'Œ'}, {0x91, u'‘'}, {0x92, u'’'}, {0x93, u'“'}, {0x94, u'”'},
        {0x95, u'•'}, {0x96, u'–'}, {0x97, u'—'}, {0x98, u'˜'}, {0x99, u'™'}, {0x9A, u'š'}, {0x9B, u'›'}, {0x9C, u'œ'},
        {0x9F, u'Ÿ'}, {0xD0, u'Ğ'}, {0xDD, u'İ'}, {0xDE, u'Ş'}, {0xF0, u'ğ'}, {0xFD, u'ı'}, {0xFE, u'ş'}};
    QString text;
    for (const char byte : bytes) {
        const int b = static_cast<unsigned char>(byte);
        if (chart.contains(b))
            text += QChar(chart.value(b));
        else if (b >= 0x80 && b <= 0x9F)
            return std::nullopt;
        else
            text += QChar(char16_t(b));
    }
    return text;
}

QList<Line> splitLines(const QByteArray &bytes)
{
    QList<QByteArray> raw;
    QByteArray line;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') {
            raw.append(line);
            line.clear();
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += bytes[i];
        }
    }
    if (!line.isEmpty()) raw.append(line);
    QList<Line> lines;
    for (const QByteArray &r : std::as_const(raw)) {
        if (const std::optional<QString> text = decodeUtf8(r))
            lines.append({*text, std::nullopt});
        else if (const std::optional<QString> turkish = decodeWindows1254(r))
            lines.append({*turkish, std::nullopt});
        else
            lines.append({QString(), r});
    }
    return lines;
}

bool isEntryOf(const Line &line, const QString &name)
{
    const qsizetype eq = line.text.indexOf(u'=');
    return !line.unreadable && eq >= 0 && QStringView(line.text).left(eq).compare(name, Qt::CaseInsensitive) == 0;
}

QString modelRead(const QList<Line> &lines, const QString &name)
{
    for (const Line &line : lines) {
        if (!isEntryOf(line, name)) continue;
        const QString value = line.text.mid(line.text.indexOf(u'=') + 1);
        return value.isEmpty() ? Default : value;
    }
    return Default;
}

QByteArray modelBytes(const QList<Line> &lines)
{
    QByteArray bytes = Bom;
    for (const Line &line : lines)
        bytes += (line.unreadable ? *line.unreadable : line.text.toUtf8()) + "\r\n";
    return bytes;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    EXPECT(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

struct Save {
    QString name;
    QString value;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir root;
    if (!root.isValid()) fail("no temporary folder");
    input = QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    const QList<QByteArray> parts = input.split('\0');
    const QByteArray fileBytes = parts.first();
    QList<Save> saves;
    for (qsizetype i = 1; i < parts.size() && saves.size() < MaxSaves; ++i) {
        const qsizetype separator = parts[i].indexOf('\x01');
        saves.append({QString::fromUtf8(parts[i].left(separator < 0 ? parts[i].size() : separator)),
                      separator < 0 ? QString() : QString::fromUtf8(parts[i].mid(separator + 1))});
    }

    const QString folder = root.filePath(QStringLiteral("run"));
    EXPECT(QDir(folder).removeRecursively() && QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/settings.dat");
    const bool exists = !fileBytes.isEmpty();
    if (exists) writeBytes(path, fileBytes);
    writeBytes(folder + u'/' + StaleName, QByteArrayLiteral("PROGRAM_KISAYOL=Y\r\n"));
    writeBytes(folder + u'/' + BackupName, QByteArrayLiteral("PROGRAM_KISAYOL=B\r\n"));
    const QStringList untouched = folderEntries(folder);

    const settings::SettingsFile file(path);
    if (saves.isEmpty()) saves.append({QStringLiteral("PROGRAM_KISAYOL"), QStringLiteral("Q")});
    QList<Line> lines = splitLines(fileBytes.startsWith(Bom) ? fileBytes.mid(Bom.size()) : fileBytes);
    bool saved = false;
    for (const Save &save : std::as_const(saves)) {
        QString error = QStringLiteral("eski");
        EXPECT(file.readValue(save.name, Default, &error) == modelRead(lines, save.name));
        EXPECT(error.isEmpty());

        const QByteArray before = readBytes(path);
        const bool refused = save.name.isEmpty() || save.name.contains(u'=') || save.name.contains(u'\r') ||
                             save.name.contains(u'\n') || save.value.contains(u'\r') || save.value.contains(u'\n');
        const bool ok = file.writeValue(save.name, save.value, &error);
        if (refused) {
            EXPECT(!ok && !error.isEmpty());
            EXPECT(readBytes(path) == before);
            continue;
        }
        EXPECT(ok && error.isEmpty());
        saved = true;

        if (save.value.isEmpty()) {
            lines.removeIf([&save](const Line &line) { return isEntryOf(line, save.name); });
        } else {
            const QString line = save.name + u'=' + save.value;
            const auto first =
                std::find_if(lines.begin(), lines.end(), [&save](const Line &l) { return isEntryOf(l, save.name); });
            if (first != lines.end())
                *first = {line, std::nullopt};
            else
                lines.append({line, std::nullopt});
        }
        EXPECT(readBytes(path) == modelBytes(lines));
        EXPECT(file.readValue(save.name, Default) == (save.value.isEmpty() ? Default : save.value));
    }

    QStringList expected = untouched;
    if (saved) {
        expected.removeOne(StaleName);
        if (!exists) expected.append(QStringLiteral("settings.dat"));
        expected.sort();
    }
    EXPECT(folderEntries(folder) == expected);
    EXPECT(readBytes(folder + u'/' + BackupName) == QByteArrayLiteral("PROGRAM_KISAYOL=B\r\n"));
    if (!saved) EXPECT(readBytes(path) == fileBytes);
    return 0;
}
