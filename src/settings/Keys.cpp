#include "settings/Keys.h"

#include "settings/SettingsFile.h"

namespace settings {

std::optional<int> Key::number(const QString &value) const
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || (hasRange() && (n < minimum || n > maximum))) return std::nullopt;
    return n;
}

QString readValue(const Key &key, QString *error)
{
    return readValue(key.nameString(), key.defaultString(), error);
}

int readNumber(const Key &key, QString *error)
{
    const std::optional<int> n = key.number(readValue(key, error));
    return n ? *n : key.number(key.defaultString()).value_or(0);
}

bool writeValue(const Key &key, const QString &value, QString *error)
{
    return writeValue(key.nameString(), value, error);
}

} // namespace settings
