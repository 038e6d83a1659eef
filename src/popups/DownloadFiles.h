#pragma once

#include <QString>

class QWebEngineDownloadRequest;

// Where downloads go, how they are named and reported, and whether a finished one may be opened.
class DownloadFiles {
public:
    // The user's documents folder; empty when the system names none.
    static QString PathToMyDocuments();

    // folder + name, "DownloadedFile" standing in for an empty name, the bare name without a folder.
    static QString TargetPath(const QString &folder, const QString &suggestedName);
    // path itself when no file is there, else the first free "name (n).ext" beside it, so that a
    // download never replaces a file.
    static QString FreePath(const QString &path);

    // The suggested name, empty when neither the address nor the server gave one (the engine puts in a
    // placeholder of its own then).
    static QString SuggestedName(const QWebEngineDownloadRequest *download);
    static QString FullPath(const QWebEngineDownloadRequest *download);
    // The progress text of the download's state; empty for a state that shows nothing.
    static QString ProgressText(const QWebEngineDownloadRequest *download);

    // True for files that run code when opened: an execute bit, or a type on the list of dangerous
    // downloads (programs, scripts, installers, desktop entries).
    static bool IsExecutableContent(const QString &path);

    // Opens the file (or folder) with its associated program.
    static bool ShellOpen(const QString &fileName);
};
