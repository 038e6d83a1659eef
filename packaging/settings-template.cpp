// Writes the machine's settings file that the package installs (settings::commentedSettingsFile), from the table
// of the program's settings, so that a new setting is in it without more ado.
#include "settings/Keys.h"

#include <QFile>

int main(int argc, char *argv[])
{
    if (argc != 2) return 2;
    QFile file(QFile::decodeName(argv[1]));
    if (!file.open(QIODevice::WriteOnly)) return 1;
    const QByteArray bytes = settings::commentedSettingsFile().toUtf8();
    return file.write(bytes) == bytes.size() && file.flush() ? 0 : 1;
}
