#include "prompts/FileDialogs.h"

#include "browser/BrowserPage.h"
#include "prompts/DirectorySelectorFrm.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// The dialogs run in a nested event loop while the engine waits; their parent may be deleted
// meanwhile, and it deletes them with it.
template <class Dialog> class ScopedDialog {
public:
    explicit ScopedDialog(Dialog *dialog) : m_dialog(dialog) {}
    ~ScopedDialog() { delete m_dialog.data(); }
    ScopedDialog(const ScopedDialog &) = delete;
    ScopedDialog &operator=(const ScopedDialog &) = delete;

    Dialog *operator->() const { return m_dialog.data(); }
    Dialog *get() const { return m_dialog.data(); }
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

TFileDialogs::TFileDialogs(QWidget *dialogParent, QObject *parent) : QObject(parent), m_dialogParent(dialogParent) {}

void TFileDialogs::attach(QWebEnginePage *page)
{
    auto *browserPage = qobject_cast<browser::BrowserPage *>(page);
    if (!browserPage) return;
    browserPage->setFileChooser([self = QPointer<TFileDialogs>(this)](QWebEnginePage::FileSelectionMode mode,
                                                                      const QStringList &oldFiles,
                                                                      const QStringList &acceptedMimeTypes) {
        return self ? self->Chromium1FileDialog(mode, oldFiles, acceptedMimeTypes) : QStringList();
    });
}

QString TFileDialogs::openTitle()
{
    return QStringLiteral("Aç");
}

QString TFileDialogs::saveTitle()
{
    return QStringLiteral("Farklı Kaydet");
}

QStringList TFileDialogs::Chromium1FileDialog(QWebEnginePage::FileSelectionMode mode, const QStringList &oldFiles,
                                              const QStringList &acceptedMimeTypes)
{
    // Each call must return its own answer, so a request from another page while a dialog is open
    // cannot take the open one's place: it is answered with nothing.
    if (m_running) return {};
    FFileDialogInfo.Pending = true;
    FFileDialogInfo.Mode = int(mode);
    FFileDialogInfo.DefaultFilePath = oldFiles.value(0);
    FFileDialogInfo.AcceptFilters = acceptedMimeTypes;
    return FileDialogMsg();
}

QStringList TFileDialogs::FileDialogMsg()
{
    if (!FFileDialogInfo.Pending) return {};
    m_running = true;
    QStringList list;
    bool chosen = false;
    switch (FFileDialogInfo.DialogType()) {
    case TCEFDialogType::dtOpen:
        chosen = RunOpenDialog(list, false);
        break;
    case TCEFDialogType::dtOpenMultiple:
        chosen = RunOpenDialog(list, true);
        break;
    case TCEFDialogType::dtOpenFolder:
        chosen = RunFolderDialog(list);
        break;
    case TCEFDialogType::dtSave:
        chosen = RunSaveDialog(list);
        break;
    }
    FFileDialogInfo.Clear();
    m_running = false;
    return chosen ? list : QStringList();
}

TFileDialogs::TCEFDialogType TFileDialogs::TCEFFileDialogInfo::DialogType() const
{
    switch (Mode) {
    case 1:
        return TCEFDialogType::dtOpenMultiple;
    case 2:
        return TCEFDialogType::dtOpenFolder;
    case 3:
        return TCEFDialogType::dtSave;
    default:
        return TCEFDialogType::dtOpen;
    }
}

bool TFileDialogs::RunOpenDialog(QStringList &list, bool aMultiple)
{
    const QString title = FFileDialogInfo.Title.isEmpty() ? openTitle() : FFileDialogInfo.Title;
    ScopedDialog dialog(newFileDialog(m_dialogParent, title, DialogFilter(FFileDialogInfo.AcceptFilters)));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(aMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!FFileDialogInfo.DefaultFilePath.isEmpty()) dialog->setDirectory(FFileDialogInfo.DefaultFilePath);
    if (!dialog.execAccepted()) return false;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty()) return false;
    list += aMultiple ? files : files.mid(0, 1);
    return true;
}

bool TFileDialogs::RunFolderDialog(QStringList &list)
{
    ScopedDialog form(new TDirectorySelectorFrm(m_dialogParent));
    if (QFileInfo(FFileDialogInfo.DefaultFilePath).isDir()) form->setSelectedDir(FFileDialogInfo.DefaultFilePath);
    if (!form.execAccepted()) return false;
    QString dir = form->SelectedDir();
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    list.append(dir);
    return true;
}

bool TFileDialogs::RunSaveDialog(QStringList &list)
{
    const QString title = FFileDialogInfo.Title.isEmpty() ? saveTitle() : FFileDialogInfo.Title;
    ScopedDialog dialog(newFileDialog(m_dialogParent, title, DialogFilter(FFileDialogInfo.AcceptFilters)));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const QString &path = FFileDialogInfo.DefaultFilePath;
    if (!path.isEmpty()) {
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

QStringList TFileDialogs::DialogFilter(const QStringList &acceptFilters)
{
    const QMimeDatabase db;
    QStringList filters;
    for (const QString &entry : acceptFilters) {
        const QString accept = entry.trimmed().toLower();
        QString description;
        QStringList patterns;
        if (accept.startsWith(QLatin1Char('.'))) {
            patterns.append(QLatin1Char('*') + accept);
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
        if (!patterns.isEmpty())
            filters.append(description + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    // "*" rather than "*.*": on Linux many files have no extension.
    filters.append(QStringLiteral("All files (*)"));
    return filters;
}
