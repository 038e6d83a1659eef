#pragma once

#include <QString>

namespace app {

// The program's version as the main window's caption shows it ("1.02.06"), from the project's version.
QString version();

} // namespace app
