/*
 * Makes a QString of VELMORA_VERSION_TEXT, a macro that must expand to a string literal.
 */
#include "app/Version.h"

namespace app {

QString version()
{
    return QStringLiteral(VELMORA_VERSION_TEXT);
}

} // namespace app
