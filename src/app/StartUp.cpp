/*
 * Picks the browser's locale name from the system's, else tr-TR.
 */
#include "app/StartUp.h"

#include "platform/Locale.h"

QString GetUserLocaleName()
{
    const QString name = platform::browserLocaleName(platform::systemLocaleName());
    return name.isEmpty() ? QStringLiteral("tr-TR") : name;
}
