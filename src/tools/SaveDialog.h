#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace tools {

// A save dialog for bytes the program made: it asks before replacing a file, and the file is written
// whole or not at all. done(saved) follows when a file was chosen; nothing follows a cancelled dialog.
void saveWithDialog(QWidget *parent, const QByteArray &bytes, const QString &nameFilter, const QString &suffix,
                    const QString &proposedName, QObject *context, std::function<void(bool saved)> done = {});

} // namespace tools
