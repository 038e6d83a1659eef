#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWebEnginePage>

class QWidget;

// The file choosers of the program's pages: open one file, open several, choose a folder, save.
// The engine needs the chosen paths as the answer of its call, so the dialog runs modally inside it;
// an empty answer is a cancellation and the page sees no file chosen.
class TFileDialogs : public QObject {
    Q_OBJECT
public:
    // dialogParent (normally the main window) is the parent of every dialog; it may go away first.
    explicit TFileDialogs(QWidget *dialogParent, QObject *parent = nullptr);

    // Takes over the file chooser of the page, when it is one of the program's browser pages.
    void attach(QWebEnginePage *page);

    // The engine's request: mode, the default path as the only entry of oldFiles (or none), and the
    // accepted types (extensions such as ".pdf", media types such as "text/plain" or "image/*").
    QStringList Chromium1FileDialog(QWebEnginePage::FileSelectionMode mode, const QStringList &oldFiles,
                                    const QStringList &acceptedMimeTypes);

    // The dialog's name filters: one entry per accepted type that names any file, then "All files".
    static QStringList DialogFilter(const QStringList &acceptFilters);

    // The engine passes no title; these stand in for it.
    static QString openTitle();
    static QString saveTitle();

private:
    enum class TCEFDialogType { dtOpen, dtOpenMultiple, dtOpenFolder, dtSave };

    struct TCEFFileDialogInfo {
        bool Pending = false;
        int Mode = 0;
        QString Title;
        QString DefaultFilePath;
        QStringList AcceptFilters;

        TCEFDialogType DialogType() const;
        void Clear() { *this = {}; }
    };

    QStringList FileDialogMsg();
    bool RunOpenDialog(QStringList &list, bool aMultiple);
    bool RunFolderDialog(QStringList &list);
    bool RunSaveDialog(QStringList &list);

    QPointer<QWidget> m_dialogParent;
    TCEFFileDialogInfo FFileDialogInfo;
    bool m_running = false;
};
