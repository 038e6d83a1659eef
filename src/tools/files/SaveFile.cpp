/*
 * Asks for a file name in a non-blocking save dialog and writes bytes to the chosen file. Since
 * the functions return before the user answers, the callbacks and the bytes travel inside the
 * handlers.
 */
#include "tools/files/SaveFile.h"

#include "settings/WholeFileWrite.h"

#include <QFileDialog>
#include <QPointer>

namespace tools {

void askFileToSave(QWidget *parent, const QString &nameFilter, const QString &suffix, QObject *context,
                   std::function<void(const QString &file)> chosen, const QString &proposedName)
{
    auto *dialog = new QFileDialog(parent);
    // Each call makes its own dialog, which deletes itself on closing; otherwise they would pile
    // up under the parent.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog asks before replacing an existing file.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (!suffix.isEmpty()) dialog->setDefaultSuffix(suffix);
    dialog->setNameFilter(nameFilter);
    if (!proposedName.isEmpty()) dialog->selectFile(proposedName);
    // The connection is bound to context, so destroying it while the dialog is open drops the
    // callback.
    QObject::connect(dialog, &QFileDialog::fileSelected, context, [chosen = std::move(chosen)](const QString &file) {
        if (!file.isEmpty()) chosen(file);
    });
    dialog->open();
}

bool writeWholeFile(const QString &file, const QByteArray &bytes)
{
    return settings::WholeFileWrite::write(file, bytes).ok();
}

void saveWithDialog(QWidget *parent, const QByteArray &bytes, const QString &nameFilter, const QString &suffix,
                    const QString &proposedName, QObject *context, std::function<void(bool saved)> done)
{
    // The bytes are captured by value because the caller's array may be gone by then.
    askFileToSave(
        parent, nameFilter, suffix, context,
        [bytes, done = std::move(done)](const QString &file) {
            const bool ok = writeWholeFile(file, bytes);
            // done may be empty, and calling an empty std::function throws.
            if (done) done(ok);
        },
        proposedName);
}

} // namespace tools
