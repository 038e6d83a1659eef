/*
 * Asks Qt for the documents folder and hands local paths, as file URLs, to the desktop's handler.
 */
#include "platform/DesktopFiles.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool openWithSystem(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace platform
