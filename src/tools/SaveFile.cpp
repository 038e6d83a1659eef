/*
 * Splits saving into two steps: askFileToSave gets a name without blocking, and writeWholeFile
 * stores the bytes, so callers can make their data between the two.
 */
#include "tools/SaveFile.h"

#include <QFileDialog>
#include <QPointer>
#include <QSaveFile>

namespace tools {

void askFileToSave(QWidget *parent, const QString &nameFilter, const QString &suffix, QObject *context,
                   std::function<void(const QString &file)> chosen)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog asks before replacing an existing file.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // With the suffix txt, typing notes gives notes.txt.
    if (!suffix.isEmpty()) dialog->setDefaultSuffix(suffix);
    dialog->setNameFilter(nameFilter);
    // A cancelled dialog never calls chosen.
    QObject::connect(dialog, &QFileDialog::fileSelected, context, [chosen = std::move(chosen)](const QString &file) {
        if (!file.isEmpty()) chosen(file);
    });
    dialog->open();
}

bool writeWholeFile(const QString &file, const QByteArray &bytes)
{
    QSaveFile out(file);
    // The target is replaced in commit(), so a failed open or short write leaves it unchanged.
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

} // namespace tools
