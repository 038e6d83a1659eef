#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace tools {

// Asks, without blocking, for the name of a file to save: a save dialog that asks before an existing
// file is replaced. chosen runs once with the name when the user confirms one (and while context lives);
// nothing happens on cancel. suffix is added to a name typed without one.
void askFileToSave(QWidget *parent, const QString &nameFilter, const QString &suffix, QObject *context,
                   std::function<void(const QString &file)> chosen, const QString &proposedName = {});

// The two together, for bytes the program made: done(saved) follows when a file was chosen; nothing
// follows a cancelled dialog.
void saveWithDialog(QWidget *parent, const QByteArray &bytes, const QString &nameFilter, const QString &suffix,
                    const QString &proposedName, QObject *context, std::function<void(bool saved)> done = {});

// Writes bytes to file whole or not at all: an existing file stays as it was unless the new contents
// were written completely.
bool writeWholeFile(const QString &file, const QByteArray &bytes);

} // namespace tools
