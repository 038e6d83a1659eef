#pragma once

#include <QString>

namespace platform {

// The user's documents folder; empty when the system names none.
QString documentsFolder();

// Opens the file (or folder) with the program the desktop associates with it.
bool openWithSystem(const QString &path);

} // namespace platform
