/*
 * Answers a page's file chooser request with a modal Qt dialog and hands back the chosen paths, or
 * an empty list on cancellation. attach puts a callback into the page; the callback runs
 * chooseFiles, which stores the request in m_request, and runRequest picks the dialog from its
 * mode. The dialog helpers read m_request and add to the list only after acceptance. m_running
 * stays set while the dialog's nested event loop runs, so a second request cannot overwrite the
 * shared m_request.
 */
#include "prompts/FileDialogs.h"

#include "browser/BrowserPage.h"
#include "prompts/FolderDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>

namespace prompts {

namespace {

// The dialogs run in a nested event loop while the engine waits; their parent may be deleted
// meanwhile, and it deletes them with it.
template <class Dialog> class ScopedDialog {
public:
    explicit ScopedDialog(Dialog *dialog) : m_dialog(dialog) {}
    // If the parent has already deleted the dialog, the QPointer is null and the delete does
    // nothing.
    ~ScopedDialog() { delete m_dialog.data(); }
    ScopedDialog(const ScopedDialog &) = delete;
    ScopedDialog &operator=(const ScopedDialog &) = delete;

    Dialog *operator->() const { return m_dialog.data(); }
    Dialog *get() const { return m_dialog.data(); }
    // The pointer is tested again after exec() because the dialog may have gone while the nested
    // loop ran; true promises the callers a live dialog to read the selection from.
    bool execAccepted() const { return m_dialog->exec() == QDialog::Accepted && m_dialog; }

private:
    QPointer<Dialog> m_dialog;
};

QFileDialog *newFileDialog(QWidget *parent, const QString &title, const QStringList &filters)
{
    auto *dialog = new QFileDialog(parent, title);
    // Qt's own dialog: the same on every desktop, and it needs no portal.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilters(filters);
    return dialog;
}

} // namespace

FileDialogs::FileDialogs(QWidget *dialogParent, QObject *parent) : QObject(parent), m_dialogParent(dialogParent) {}

void FileDialogs::attach(QWebEnginePage *page)
{
    auto *browserPage = qobject_cast<browser::BrowserPage *>(page);
    if (!browserPage) return;
    // The callback may be called after this object is gone, so it holds a QPointer and then
    // answers with an empty list, the same as a cancellation.
    browserPage->setFileChooser([self = QPointer<FileDialogs>(this)](browser::FileChooserMode mode,
                                                                     const QStringList &oldFiles,
                                                                     const QStringList &acceptedMimeTypes) {
        return self ? self->chooseFiles(mode, oldFiles, acceptedMimeTypes) : QStringList();
    });
}

QString FileDialogs::openTitle()
{
    return tr("Aç");
}

QString FileDialogs::saveTitle()
{
    return tr("Farklı Kaydet");
}

QStringList FileDialogs::chooseFiles(browser::FileChooserMode mode, const QStringList &oldFiles,
                                     const QStringList &acceptedMimeTypes)
{
    // Each call must return its own answer, so a request from another page while a dialog is open
    // cannot take the open one's place: it is answered with nothing.
    if (m_running) return {};
    m_request.pending = true;
    m_request.mode = mode;
    // value(0) gives an empty string for an empty list, which the dialogs take as no default path.
    m_request.defaultFilePath = oldFiles.value(0);
    m_request.acceptFilters = acceptedMimeTypes;
    return runRequest();
}

QStringList FileDialogs::runRequest()
{
    if (!m_request.pending) return {};
    m_running = true;
    QStringList list;
    bool chosen = false;
    switch (m_request.dialogType()) {
    case DialogType::Open:
        chosen = runOpenDialog(list, false);
        break;
    case DialogType::OpenMultiple:
        chosen = runOpenDialog(list, true);
        break;
    case DialogType::OpenFolder:
        chosen = runFolderDialog(list);
        break;
    case DialogType::Save:
        chosen = runSaveDialog(list);
        break;
    }
    // Cleared on acceptance and cancellation alike, once the dialog code has finished reading it
    // and before m_running lets the next request in.
    m_request.clear();
    m_running = false;
    return chosen ? list : QStringList();
}

FileDialogs::DialogType FileDialogs::Request::dialogType() const
{
    // Open breaks out to the last return, so a value outside the four modes also gets the
    // single-file dialog.
    switch (mode) {
    case browser::FileChooserMode::OpenMultiple:
        return DialogType::OpenMultiple;
    case browser::FileChooserMode::UploadFolder:
        return DialogType::OpenFolder;
    case browser::FileChooserMode::Save:
        return DialogType::Save;
    case browser::FileChooserMode::Open:
        break;
    }
    return DialogType::Open;
}

bool FileDialogs::runOpenDialog(QStringList &list, bool aMultiple)
{
    const QString title = m_request.title.isEmpty() ? openTitle() : m_request.title;
    ScopedDialog dialog(newFileDialog(m_dialogParent, title, dialogFilter(m_request.acceptFilters)));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(aMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!m_request.defaultFilePath.isEmpty()) dialog->setDirectory(m_request.defaultFilePath);
    if (!dialog.execAccepted()) return false;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty()) return false;
    list += aMultiple ? files : files.mid(0, 1);
    return true;
}

bool FileDialogs::runFolderDialog(QStringList &list)
{
    ScopedDialog form(new FolderDialog(m_dialogParent));
    // isDir() is false for an empty path or one that does not exist, and the form then keeps the
    // place it starts with.
    if (QFileInfo(m_request.defaultFilePath).isDir()) form->setSelectedDir(m_request.defaultFilePath);
    if (!form.execAccepted()) return false;
    QString dir = form->selectedDir();
    // The answer ends in a slash: "/home/user/docs" becomes "/home/user/docs/", while the root "/"
    // stays as it is.
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    list.append(dir);
    return true;
}

bool FileDialogs::runSaveDialog(QStringList &list)
{
    const QString title = m_request.title.isEmpty() ? saveTitle() : m_request.title;
    ScopedDialog dialog(newFileDialog(m_dialogParent, title, dialogFilter(m_request.acceptFilters)));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const QString &path = m_request.defaultFilePath;
    if (!path.isEmpty()) {
        // "/tmp/report.pdf" opens the dialog in /tmp with report.pdf filled in; a bare file name
        // has the path "." and starts in the current directory.
        const QFileInfo info(path);
        dialog->setDirectory(info.path());
        dialog->selectFile(info.fileName());
    }
    if (!dialog.execAccepted()) return false;
    const QString file = dialog->selectedFiles().value(0);
    if (file.isEmpty()) return false;
    list.append(file);
    return true;
}

QStringList FileDialogs::dialogFilter(const QStringList &acceptFilters)
{
    const QMimeDatabase db;
    QStringList filters;
    for (const QString &entry : acceptFilters) {
        const QString accept = entry.trimmed().toLower();
        QString description;
        QStringList patterns;
        if (accept.startsWith(QLatin1Char('.'))) {
            patterns.append(QLatin1Char('*') + accept);
            // A made-up name such as "file.pdf" is enough, because MatchExtension goes by the name
            // and needs no real file. An extension unknown to the database gives the default type
            // and serves as its own label: ".foo" becomes "FOO (*.foo)".
            const QMimeType type = db.mimeTypeForFile(QLatin1String("file") + accept, QMimeDatabase::MatchExtension);
            description = type.isDefault() ? accept.mid(1).toUpper() : type.comment();
        } else if (accept.endsWith(QLatin1String("/*"))) {
            const QString family = accept.chopped(1);
            for (const QMimeType &type : db.allMimeTypes())
                if (type.name().startsWith(family)) patterns += type.globPatterns();
            patterns.removeDuplicates();
            patterns.sort();
            description = accept;
        } else if (const QMimeType type = db.mimeTypeForName(accept); type.isValid()) {
            patterns = type.globPatterns();
            description = type.comment();
        }
        // An unknown media type leaves patterns empty and gets no entry, so the list may shrink to
        // "All files" alone.
        if (!patterns.isEmpty())
            filters.append(description + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    // "*" rather than "*.*": on Linux many files have no extension.
    filters.append(tr("All files (*)"));
    return filters;
}

} // namespace prompts
