/*
 * Translates the monitor choice between its setting text and the enum. Parsing compares against
 * popupScreenValue(), so each spelling is written in one place and both directions stay in step.
 */
#include "notify/PopupScreen.h"

#include "settings/Keys.h"

namespace notify {

PopupScreen popupScreenFrom(const QString &value)
{
    const QString v = value.trimmed().toLower();
    if (v == popupScreenValue(PopupScreen::MainWindow)) return PopupScreen::MainWindow;
    if (v == popupScreenValue(PopupScreen::Mouse)) return PopupScreen::Mouse;
    // An empty or unknown value ends here too.
    return PopupScreen::Primary;
}

QString popupScreenValue(PopupScreen screen)
{
    switch (screen) {
    case PopupScreen::MainWindow:
        return QStringLiteral("pencere");
    case PopupScreen::Mouse:
        return QStringLiteral("fare");
    case PopupScreen::Primary:
        break;
    }
    return QStringLiteral("birincil");
}

PopupScreen readPopupScreen()
{
    return popupScreenFrom(settings::readValue(settings::keys::PopupScreen));
}

} // namespace notify
