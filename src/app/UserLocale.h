#pragma once

#include <QString>

namespace app {

// The user's locale name as the browser wants it ("tr-TR", "de-DE"); "tr-TR" when the system gives none.
QString userLocaleName();

} // namespace app
