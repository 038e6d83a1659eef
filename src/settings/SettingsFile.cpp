#include "settings/SettingsFile.h"
#include "settings/ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace settings {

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

qsizetype indexOfName(const QStringList &lines, QStringView name)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (isEntryOf(lines[i], name)) return i;
    return -1;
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
    return QStringLiteral("Ayar dosyası okunamadı:\n%1\n\n%2").arg(QDir::toNativeSeparators(path), reason);
}

QString writeError(const QString &path, const QString &reason)
{
    return QStringLiteral("Ayar dosyası kaydedilemedi; dosya değiştirilmedi:\n%1\n\n%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

void report(QString *error, const QString &message)
{
    if (error) *error = message;
}

} // namespace

SettingsFile::SettingsFile(QString path) : m_path(std::move(path)) {}

bool SettingsFile::loadLines(QStringList &lines, QString &reason) const
{
    lines.clear();
    if (!QFileInfo::exists(m_path)) return true;

    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("Dosya açılamadı (%1).").arg(file.errorString());
        return false;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reason = QStringLiteral("Dosya okunurken hata oluştu (%1).").arg(file.errorString());
        return false;
    }

    if (bytes.startsWith(Utf8Bom)) bytes.remove(0, Utf8Bom.size());
    // Only the one mark already removed is skipped; strict decoding, so that bytes which are not UTF-8 are
    // reported instead of being replaced and then written back.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        reason = QStringLiteral("Dosya geçerli bir UTF-8 metni değil.");
        return false;
    }
    lines = splitLines(text);
    return true;
}

QString SettingsFile::readValue(const QString &name, const QString &defaultValue, QString *error) const
{
    QStringList lines;
    QString reason;
    if (!loadLines(lines, reason)) {
        report(error, readError(m_path, reason));
        return defaultValue;
    }
    report(error, QString());

    const qsizetype index = indexOfName(lines, name);
    if (index < 0) return defaultValue;
    const QString value = lines[index].sliced(lines[index].indexOf(u'=') + 1);
    return value.isEmpty() ? defaultValue : value;
}

bool SettingsFile::writeValue(const QString &name, const QString &value, QString *error) const
{
    if (name.isEmpty() || name.contains(u'=') || hasLineBreak(name) || !name.isValidUtf16()) {
        report(error, writeError(m_path, QStringLiteral("Ayar adı geçersiz: \"%1\". Ad boş olamaz; \"=\", satır "
                                                       "sonu ya da geçersiz karakter içeremez.")
                                            .arg(name)));
        return false;
    }
    if (hasLineBreak(value) || !value.isValidUtf16()) {
        report(error, writeError(m_path, QStringLiteral("\"%1\" ayarının değeri satır sonu ya da geçersiz karakter "
                                                       "içeremez.")
                                            .arg(name)));
        return false;
    }

    QStringList lines;
    QString reason;
    if (!loadLines(lines, reason)) {
        report(error, writeError(m_path, reason));
        return false;
    }

    if (!value.isEmpty()) {
        const QString line = name + u'=' + value;
        const qsizetype index = indexOfName(lines, name);
        if (index >= 0)
            lines[index] = line;
        else
            lines.append(line);
    } else {
        // Every line of the name, not only the first: otherwise a cleared setting would come back from a duplicate.
        lines.removeIf([&name](const QString &line) { return isEntryOf(line, name); });
    }

    QByteArray bytes = Utf8Bom;
    for (const QString &line : std::as_const(lines)) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }

    // QSaveFile writes a file beside the old one, syncs it and renames it over the old one, keeping the old
    // file's permissions; it refuses an existing file that is not writable. No direct-write fallback: that
    // would truncate the old file in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        report(error, writeError(m_path, QStringLiteral("Yeni dosya oluşturulamadı (%1).").arg(file.errorString())));
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        report(error, writeError(m_path, QStringLiteral("Yeni dosya yazılamadı (%1).").arg(file.errorString())));
        return false;
    }
    errno = 0;
    if (!file.commit()) {
        // QSaveFile reports a failed rename without the system's reason; errno still holds it.
        const int commitErrno = errno;
        const QString detail = file.error() != QFileDevice::WriteError && commitErrno != 0
                                   ? qt_error_string(commitErrno)
                                   : file.errorString();
        report(error, writeError(m_path, QStringLiteral("Yeni dosya kaydedilemedi (%1).").arg(detail)));
        return false;
    }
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
