/*
 * Converts the system's locale name to the browser's form, with Turkish for an empty result.
 */
#include "app/UserLocale.h"

#include "platform/Locale.h"

namespace app {

QString userLocaleName()
{
    const QString name = platform::browserLocaleName(platform::systemLocaleName());
    return name.isEmpty() ? QStringLiteral("tr-TR") : name;
}

} // namespace app
