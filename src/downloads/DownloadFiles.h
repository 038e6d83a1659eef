#pragma once

#include <QCoreApplication>
#include <QString>

class QUrl;
class QWebEngineDownloadRequest;

namespace downloads {

// Where downloads go, how they are named and reported, and whether a finished one may be opened.
class DownloadFiles {
    Q_DECLARE_TR_FUNCTIONS(downloads::DownloadFiles)

public:
    // folder + name, "DownloadedFile" standing in for an empty name, the bare name without a folder.
    static QString targetPath(const QString &folder, const QString &name);
    // path itself when nothing is there, else the first free "name (n).ext" beside it (shortened to fit),
    // so that a download never replaces a file nor writes through a link.
    static QString freePath(const QString &path);

    // A plain file name for a download that cannot leave the folder it is put in: the last path component
    // of the suggested name, without control characters and line breaks, not hidden, at most maxBytes in
    // UTF-8 (the extension kept). A name that is empty, only dots, or not the server's (nameFromServer
    // false) becomes "DownloadedFile" with the extension of mimeType.
    static QString safeFileName(const QString &suggestedName, const QString &mimeType, bool nameFromServer,
                                int maxBytes);
    // Whether the engine's suggested name names the file rather than the address it came from; see the
    // definition for the rule.
    static bool nameFromServer(const QString &suggestedName, const QUrl &url);
    // The safe name of the download for the folder it is to be written into.
    static QString downloadName(const QWebEngineDownloadRequest *download, const QString &folder);
    // The longest file name, in UTF-8 bytes, that a download can be given in folder (the engine writes
    // to the name with ".download" appended until the file is complete).
    static int maxNameBytes(const QString &folder);
    // True when path would be written straight into folder: the folders compared after resolving
    // links, and both existing.
    static bool isDirectlyIn(const QString &path, const QString &folder);
    static QString fullPath(const QWebEngineDownloadRequest *download);
    // The file the engine writes the download to until it is complete, beside fullPath.
    static QString partialPath(const QWebEngineDownloadRequest *download);
    // Removes what an interrupted download left (the engine keeps its partial file to resume it, which the
    // program never does); true when something was removed.
    static bool removePartialFile(const QWebEngineDownloadRequest *download);
    // Why a download was interrupted, as a Turkish sentence for the user: reason is the download's
    // QWebEngineDownloadRequest::DownloadInterruptReason; engineText, the engine's English text, is kept in the
    // sentence of a reason without a sentence of its own.
    static QString interruptReasonText(int reason, const QString &engineText);
    // The progress text of the download's state for the file at path (the download's own by default);
    // empty for a state that shows nothing.
    static QString progressText(const QWebEngineDownloadRequest *download, const QString &path = QString());

    // True for files that run code when opened: an execute bit, or a type on the list of dangerous
    // downloads (programs, scripts, installers, desktop entries).
    static bool isExecutableContent(const QString &path);
};

} // namespace downloads
