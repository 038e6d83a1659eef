#pragma once

#include <QString>

namespace platform {

// The user's locale as the system names it ("tr_TR", "de_DE", "C", ...); empty when there is none.
QString systemLocaleName();

// A system locale name in the form the browser wants ("tr_TR" -> "tr-TR"); empty for names that
// denote no language ("C", "POSIX", empty).
QString browserLocaleName(const QString &systemName);

// The user's locale name as the browser wants it ("tr-TR", "de-DE"); "tr-TR" when the system gives none.
QString userLocaleName();

} // namespace platform
