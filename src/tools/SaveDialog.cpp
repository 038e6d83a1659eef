/*
 * Asks for a file name without blocking and then writes bytes that were ready beforehand.
 */
#include "tools/SaveDialog.h"

#include <QFileDialog>
#include <QSaveFile>

namespace tools {

void saveWithDialog(QWidget *parent, const QByteArray &bytes, const QString &nameFilter, const QString &suffix,
                    const QString &proposedName, QObject *context, std::function<void(bool saved)> done)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog asks before an existing file is replaced.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setNameFilter(nameFilter);
    dialog->setDefaultSuffix(suffix);
    if (!proposedName.isEmpty()) dialog->selectFile(proposedName);
    // The bytes are copied into the handler, because the caller has long returned when a file is
    // chosen.
    QObject::connect(dialog, &QFileDialog::fileSelected, context, [bytes, done](const QString &file) {
        if (file.isEmpty()) return;
        QSaveFile out(file);
        // QSaveFile writes to a temporary file that commit() puts in place. After a short write
        // commit() is skipped, and the old file stays.
        const bool ok = out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
        if (done) done(ok);
    });
    dialog->open();
}

} // namespace tools
