/*
 * Helpers without state for the life of a download: they build a target path, make it free of
 * clashes, describe the progress and judge whether the finished file may be opened. TargetPath
 * only joins strings, and its result goes through FreePath, which looks at the disk. FullPath,
 * ProgressText and SuggestedName read the engine's request as it stands at the time of the call.
 * IsExecutableContent belongs after completion, since two of its three tests need the file itself.
 */
#include "popups/DownloadFiles.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUrl>
#include <QWebEngineDownloadRequest>

// The folder named here need not exist yet, so a caller that writes into it has to create or check
// it first.
QString DownloadFiles::PathToMyDocuments()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString DownloadFiles::TargetPath(const QString &folder, const QString &suggestedName)
{
    const QString name = suggestedName.isEmpty() ? QStringLiteral("DownloadedFile") : suggestedName;
    if (folder.isEmpty()) return name;
    if (folder.endsWith(QLatin1Char('/'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}

// Counts up from 1 until a name is free. With "/d/a.tar.gz" taken, the base is "a.tar" and the
// suffix "gz", which gives "/d/a.tar (1).gz", then "/d/a.tar (2).gz". A bare name has the path
// ".", so "a.txt" becomes "./a (1).txt".
QString DownloadFiles::FreePath(const QString &path)
{
    if (!QFileInfo::exists(path)) return path;
    const QFileInfo info(path);
    const QString dir = info.path();
    const QString base = info.completeBaseName();
    // The dot goes with the suffix, so that "README" becomes "README (1)" without a trailing dot.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1;; ++n) {
        const QString candidate = dir + QLatin1Char('/') + base + QStringLiteral(" (%1)").arg(n) + suffix;
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

QString DownloadFiles::SuggestedName(const QWebEngineDownloadRequest *download)
{
    const QString name = download->suggestedFileName();
    // Only an exact match counts as the placeholder; a longer name that contains it is kept.
    return name == QLatin1String("qwe_download") ? QString() : name;
}

// Follows the directory and file name set on the request, so it gives the chosen target once a
// handler has set them.
QString DownloadFiles::FullPath(const QWebEngineDownloadRequest *download)
{
    return QDir(download->downloadDirectory()).filePath(download->downloadFileName());
}

QString DownloadFiles::ProgressText(const QWebEngineDownloadRequest *download)
{
    const QString path = FullPath(download);
    switch (download->state()) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        return path + QStringLiteral(" completed");
    case QWebEngineDownloadRequest::DownloadCancelled:
        return path + QStringLiteral(" canceled");
    case QWebEngineDownloadRequest::DownloadInterrupted:
        return path + QStringLiteral(" interrupted");
    case QWebEngineDownloadRequest::DownloadInProgress:
        // The total is not positive while the size is unknown; the test also keeps the division
        // from dividing by zero. Multiplying first keeps the integer percentage: 1500 of 4000
        // bytes gives 150000 / 4000 = 37.
        if (download->totalBytes() > 0)
            return path + QStringLiteral(" : %1%").arg(download->receivedBytes() * 100 / download->totalBytes());
        return path + QStringLiteral(" : %1 bytes received").arg(download->receivedBytes());
    case QWebEngineDownloadRequest::DownloadRequested:
        break;
    }
    return QString();
}

// Tests the permission first, then the name, then the content, and stops at the first hit. A
// folder the user may enter also counts as executable here.
bool DownloadFiles::IsExecutableContent(const QString &path)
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
    // Only the part after the last dot counts, in lower case: "invoice.pdf.EXE" is tested as
    // "exe".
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
    // MatchContent leaves the name out of the decision, which the suffix test has already covered.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent);
    // inherits() accepts the listed type itself and types derived from it, so subtypes need no
    // entry of their own.
    for (const QString &dangerous : dangerousTypes)
        if (type.inherits(dangerous)) return true;
    return false;
}

// fromLocalFile keeps characters such as "#" and "%" as part of the path, where parsing the string
// as a URL would not. True means that the request was handed over, not that the program managed to
// open the file.
bool DownloadFiles::ShellOpen(const QString &fileName)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}
