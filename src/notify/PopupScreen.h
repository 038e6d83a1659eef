#pragma once

#include <QString>

namespace notify {

// The monitor the pop-ups show on: the primary one, the one that holds the program's window, or the
// one under the mouse pointer.
enum class PopupScreen { Primary, MainWindow, Mouse };

// The setting's value (BILDIRIM_EKRAN: "birincil", "pencere", "fare", any letter case); anything else
// is the primary monitor.
PopupScreen popupScreenFrom(const QString &value);
QString popupScreenValue(PopupScreen screen);
// The choice in the program's settings file.
PopupScreen readPopupScreen();

} // namespace notify
