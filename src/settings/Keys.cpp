#include "settings/Keys.h"

#include "settings/Store.h"

namespace settings {

std::optional<int> Key::number(const QString &value) const
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || (hasRange() && (n < minimum || n > maximum))) return std::nullopt;
    return n;
}

QString Key::effective(const QString &value) const
{
    if (value.isEmpty() || (hasRange() && !number(value))) return defaultString();
    return value;
}

const Key *keyNamed(QStringView name)
{
    for (const Key &k : keys::All)
        if (k.name.compare(name, Qt::CaseInsensitive) == 0) return &k;
    return nullptr;
}

QString readValue(const Key &key, QString *error)
{
    return Store::program().value(key.setting, error);
}

int readNumber(const Key &key)
{
    return Store::program().number(key.setting);
}

} // namespace settings
