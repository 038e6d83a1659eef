#pragma once

#include <QString>

// The program's version, shown in the main window's caption.
extern const QString Surum;
