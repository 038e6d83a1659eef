#pragma once

#include "browser/FileChooser.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWebEnginePage;
class QWidget;

namespace prompts {

// The file choosers of the program's pages: open one file, open several, choose a folder, save.
// The engine needs the chosen paths as the answer of its call, so the dialog runs modally inside it;
// an empty answer is a cancellation and the page sees no file chosen.
class FileDialogs : public QObject {
    Q_OBJECT
public:
    // dialogParent (normally the main window) is the parent of every dialog; it may go away first.
    explicit FileDialogs(QWidget *dialogParent, QObject *parent = nullptr);

    // Takes over the file chooser of the page, when it is one of the program's browser pages.
    void attach(QWebEnginePage *page);

    // The engine's request: mode, the default path as the only entry of oldFiles (or none), and the
    // accepted types (extensions such as ".pdf", media types such as "text/plain" or "image/*").
    QStringList chooseFiles(browser::FileChooserMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes);

    // The dialog's name filters: one entry per accepted type that names any file, then "All files".
    static QStringList dialogFilter(const QStringList &acceptFilters);

    // The engine passes no title; these stand in for it.
    static QString openTitle();
    static QString saveTitle();

private:
    enum class DialogType { Open, OpenMultiple, OpenFolder, Save };

    struct Request {
        bool pending = false;
        browser::FileChooserMode mode = browser::FileChooserMode::Open;
        QString title;
        QString defaultFilePath;
        QStringList acceptFilters;

        DialogType dialogType() const;
        void clear() { *this = {}; }
    };

    QStringList runRequest();
    bool runOpenDialog(QStringList &list, bool aMultiple);
    bool runFolderDialog(QStringList &list);
    bool runSaveDialog(QStringList &list);

    QPointer<QWidget> m_dialogParent;
    Request m_request;
    bool m_running = false;
};

} // namespace prompts
