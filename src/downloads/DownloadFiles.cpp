#include "downloads/DownloadFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <QUtf8StringView>
#include <QWebEngineDownloadRequest>

#include <climits>
#include <unistd.h>

namespace downloads {

namespace {

// The engine writes a download to its name with this appended and renames it when complete.
constexpr QLatin1String IntermediateSuffix(".download");
// A longer "extension" of a name that must be shortened is a part of the name, not a type.
constexpr int MaxExtensionBytes = 20;

qsizetype utf8Size(const QString &text)
{
    return text.toUtf8().size();
}

// base, cut at a character boundary so that base + tail takes at most maxBytes in UTF-8.
QString fitted(const QString &base, const QString &tail, qsizetype maxBytes)
{
    const qsizetype room = maxBytes - utf8Size(tail);
    qsizetype end = 0;
    qsizetype bytes = 0;
    while (end < base.size()) {
        const char16_t u = base.at(end).unicode();
        const bool pair = QChar::isHighSurrogate(u) && end + 1 < base.size() && base.at(end + 1).isLowSurrogate();
        const int size = pair ? 4 : u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        if (bytes + size > room) break;
        bytes += size;
        end += pair ? 2 : 1;
    }
    return base.left(end);
}

// The engine reads a name that is not valid UTF-8 as Latin-1 (and servers send UTF-8 labelled as
// Latin-1). Such a reading shows when the characters, taken back as bytes, hold C1 controls (Latin-1 text
// never does) or form multi-byte UTF-8. Other Latin-1 names ("café") cannot be told apart: the engine
// gives the same for UTF-8, a Latin-1 label and bare bytes, and they stay as they are.
bool isMisreadBytes(const QString &name)
{
    bool high = false;
    bool c1 = false;
    for (const QChar c : name) {
        if (c.unicode() > 0xFF) return false;
        high = high || c.unicode() >= 0x80;
        c1 = c1 || (c.unicode() >= 0x80 && c.unicode() <= 0x9F);
    }
    return c1 || (high && QUtf8StringView(name.toLatin1()).isValidUtf8());
}

// Control characters, line breaks, and the direction marks that make "evil\u202Efdp.exe" look like a PDF.
bool isRemovedCharacter(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
               (c >= 0x2066 && c <= 0x2069);
    }
}

} // namespace

QString DownloadFiles::targetPath(const QString &folder, const QString &name)
{
    const QString fileName = name.isEmpty() ? QStringLiteral("DownloadedFile") : name;
    if (folder.isEmpty()) return fileName;
    if (folder.endsWith(QLatin1Char('/'))) return folder + fileName;
    return folder + QLatin1Char('/') + fileName;
}

QString DownloadFiles::freePath(const QString &path)
{
    // A link counts as taken even when it leads nowhere: the engine would write through it. So does the
    // engine's intermediate name beside the file.
    const auto taken = [](const QString &candidate) {
        const QFileInfo file(candidate);
        const QFileInfo intermediate(candidate + IntermediateSuffix);
        return file.exists() || file.isSymLink() || intermediate.exists() || intermediate.isSymLink();
    };
    if (!taken(path)) return path;
    const QFileInfo info(path);
    const QString dir = info.path();
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const int maxBytes = maxNameBytes(dir);
    for (int n = 1;; ++n) {
        const QString tail = QStringLiteral(" (%1)").arg(n) + suffix;
        const QString candidate = dir + QLatin1Char('/') + fitted(base, tail, maxBytes) + tail;
        if (!taken(candidate)) return candidate;
    }
}

QString DownloadFiles::safeFileName(const QString &suggestedName, const QString &mimeType, bool nameFromServer,
                                    int maxBytes)
{
    QString name = nameFromServer ? suggestedName : QString();
    if (isMisreadBytes(name)) name = QString::fromUtf8(name.toLatin1());
    name.replace(QChar(0), QLatin1Char('_'));
    // Backslashes separate folders for the server's Windows users: they count as separators here too.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);

    // On the way through UCS-4 unpaired surrogates become replacement characters, so the sizes below are exact.
    QList<char32_t> kept;
    for (const char32_t c : name.toUcs4())
        if (!isRemovedCharacter(c)) kept.append(c);
    name = QString::fromUcs4(kept.constData(), kept.size());
    // No hidden files, and no names of dots alone.
    qsizetype start = 0;
    while (start < name.size() && (name.at(start) == QLatin1Char('.') || name.at(start).isSpace()))
        ++start;
    name = name.mid(start).trimmed();

    if (name.isEmpty()) {
        const QString type = mimeType.section(QLatin1Char(';'), 0, 0).trimmed();
        const QString suffix = QMimeDatabase().mimeTypeForName(type).preferredSuffix();
        return suffix.isEmpty() ? QStringLiteral("DownloadedFile") : QStringLiteral("DownloadedFile.") + suffix;
    }
    if (utf8Size(name) <= maxBytes) return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString suffix = dot > 0 ? name.mid(dot) : QString();
    if (utf8Size(suffix) > MaxExtensionBytes) suffix.clear();
    return fitted(name.left(name.size() - suffix.size()), suffix, maxBytes) + suffix;
}

bool DownloadFiles::nameFromServer(const QString &suggestedName, const QUrl &url)
{
    // Without a name from the server the engine puts in a placeholder, with the type's extension...
    if (suggestedName.section(QLatin1Char('.'), 0, 0) == QLatin1String("qwe_download")) return false;
    // ...or the last segment of the address, and it does not tell which. A segment that looks like a
    // file's name (an extension that is not a server script's) passes for the server's, as servers give
    // their files under their names; one without an extension ("/download?id=7") or a script's
    // ("/_showfile.php?id=7") names the address, even when the server sends exactly that name.
    static const QStringList scriptSuffixes{
        QStringLiteral("php"),    QStringLiteral("php3"),  QStringLiteral("php4"), QStringLiteral("php5"),
        QStringLiteral("php7"),   QStringLiteral("phtml"), QStringLiteral("asp"),  QStringLiteral("aspx"),
        QStringLiteral("ashx"),   QStringLiteral("jsp"),   QStringLiteral("jspx"), QStringLiteral("do"),
        QStringLiteral("action"), QStringLiteral("cgi"),   QStringLiteral("pl"),   QStringLiteral("cfm")};
    const QString segment = url.fileName(QUrl::FullyDecoded);
    if (segment.isEmpty() || suggestedName != segment) return true;
    const QString suffix = QFileInfo(segment).suffix().toLower();
    return !suffix.isEmpty() && !scriptSuffixes.contains(suffix);
}

QString DownloadFiles::downloadName(const QWebEngineDownloadRequest *download, const QString &folder)
{
    const QString suggested = download->suggestedFileName();
    return safeFileName(suggested, download->mimeType(), nameFromServer(suggested, download->url()),
                        maxNameBytes(folder));
}

int DownloadFiles::maxNameBytes(const QString &folder)
{
    long max = folder.isEmpty() ? -1 : ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    if (max <= 0) max = NAME_MAX;
    return int(max - IntermediateSuffix.size());
}

bool DownloadFiles::isDirectlyIn(const QString &path, const QString &folder)
{
    // The folder as written, not cleaned first: "link/.." leads where the link's target's parent is.
    const QFileInfo file(path);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString written = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
    const QString target = QFileInfo(written).canonicalFilePath();
    const QString home = QFileInfo(folder).canonicalFilePath();
    return !home.isEmpty() && target == home && !file.isSymLink();
}

QString DownloadFiles::fullPath(const QWebEngineDownloadRequest *download)
{
    return QDir(download->downloadDirectory()).filePath(download->downloadFileName());
}

QString DownloadFiles::partialPath(const QWebEngineDownloadRequest *download)
{
    return fullPath(download) + IntermediateSuffix;
}

bool DownloadFiles::removePartialFile(const QWebEngineDownloadRequest *download)
{
    const QString partial = partialPath(download);
    // A link there is not the engine's file.
    const QFileInfo info(partial);
    if (info.isSymLink() || !info.isFile()) return false;
    return QFile::remove(partial);
}

QString DownloadFiles::interruptReasonText(int reason, const QString &engineText)
{
    using R = QWebEngineDownloadRequest;
    switch (R::DownloadInterruptReason(reason)) {
    case R::FileNoSpace:
        return tr("Disk dolu.");
    case R::FileAccessDenied:
        return tr("Dosyaya yazma izni yok.");
    case R::FileFailed:
        return tr("Dosya yazılamadı.");
    case R::FileNameTooLong:
        return tr("Dosya adı çok uzun.");
    case R::FileTooLarge:
        return tr("Dosya, diskin alabileceğinden büyük.");
    case R::NetworkFailed:
    case R::NetworkDisconnected:
        return tr("Ağ bağlantısı koptu.");
    case R::NetworkTimeout:
        return tr("Ağ bağlantısı zaman aşımına uğradı.");
    case R::NetworkServerDown:
        return tr("Sunucuya ulaşılamıyor.");
    case R::ServerFailed:
        return tr("Sunucu hatası.");
    case R::ServerUnauthorized:
    case R::ServerForbidden:
        return tr("Sunucu dosyayı vermedi (yetki yok).");
    case R::ServerBadContent:
        return tr("Dosya sunucuda bulunamadı.");
    case R::UserCanceled:
        return tr("İndirme iptal edildi.");
    default:
        break;
    }
    return engineText.isEmpty() ? tr("İndirme yarıda kesildi.") : tr("İndirme yarıda kesildi (%1).").arg(engineText);
}

QString DownloadFiles::progressText(const QWebEngineDownloadRequest *download, const QString &shownPath)
{
    const QString path = shownPath.isEmpty() ? fullPath(download) : shownPath;
    switch (download->state()) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        return tr("%1 completed").arg(path);
    case QWebEngineDownloadRequest::DownloadCancelled:
        return tr("%1 canceled").arg(path);
    case QWebEngineDownloadRequest::DownloadInterrupted:
        return tr("%1 interrupted").arg(path);
    case QWebEngineDownloadRequest::DownloadInProgress:
        if (download->totalBytes() > 0)
            return tr("%1 : %2%").arg(path, QString::number(download->receivedBytes() * 100 / download->totalBytes()));
        return tr("%1 : %2 bytes received").arg(path, QString::number(download->receivedBytes()));
    case QWebEngineDownloadRequest::DownloadRequested:
        break;
    }
    return QString();
}

bool DownloadFiles::isExecutableContent(const QString &path)
{
    const QFileInfo info(path);
    if (info.isExecutable()) return true;
    // After the dangerous download types of the common browsers, with the Linux ones first.
    static const QStringList dangerousSuffixes{
        QStringLiteral("sh"),       QStringLiteral("bash"),    QStringLiteral("csh"),  QStringLiteral("ksh"),
        QStringLiteral("zsh"),      QStringLiteral("fish"),    QStringLiteral("py"),   QStringLiteral("pyc"),
        QStringLiteral("pl"),       QStringLiteral("rb"),      QStringLiteral("php"),  QStringLiteral("desktop"),
        QStringLiteral("deb"),      QStringLiteral("rpm"),     QStringLiteral("run"),  QStringLiteral("bin"),
        QStringLiteral("appimage"), QStringLiteral("flatpak"), QStringLiteral("snap"), QStringLiteral("so"),
        QStringLiteral("jar"),      QStringLiteral("jnlp"),    QStringLiteral("exe"),  QStringLiteral("com"),
        QStringLiteral("msi"),      QStringLiteral("msp"),     QStringLiteral("bat"),  QStringLiteral("cmd"),
        QStringLiteral("scr"),      QStringLiteral("pif"),     QStringLiteral("ps1"),  QStringLiteral("vbs"),
        QStringLiteral("vbe"),      QStringLiteral("js"),      QStringLiteral("jse"),  QStringLiteral("wsf"),
        QStringLiteral("wsh"),      QStringLiteral("hta"),     QStringLiteral("lnk"),  QStringLiteral("reg"),
        QStringLiteral("apk"),      QStringLiteral("dmg"),     QStringLiteral("pkg"),  QStringLiteral("app"),
        QStringLiteral("command"),  QStringLiteral("elf"),     QStringLiteral("out"),  QStringLiteral("ko")};
    if (dangerousSuffixes.contains(info.suffix().toLower())) return true;
    // A program or script under a harmless-looking name is found by its content.
    static const QStringList dangerousTypes{QStringLiteral("application/x-executable"),
                                            QStringLiteral("application/x-sharedlib"),
                                            QStringLiteral("application/x-shellscript"),
                                            QStringLiteral("application/x-desktop"),
                                            QStringLiteral("application/x-ms-dos-executable"),
                                            QStringLiteral("application/x-java-archive"),
                                            QStringLiteral("application/vnd.debian.binary-package"),
                                            QStringLiteral("application/x-rpm"),
                                            QStringLiteral("text/x-python"),
                                            QStringLiteral("application/x-perl"),
                                            QStringLiteral("application/x-msi")};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent);
    for (const QString &dangerous : dangerousTypes)
        if (type.inherits(dangerous)) return true;
    return false;
}

} // namespace downloads
