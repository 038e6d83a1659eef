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

QString commentedSettingsFile()
{
    QString text = QStringLiteral(
        "# Velmora Alarm: the defaults of this machine's users, under each user's own settings.dat.\n"
        "# Values that a user cannot change go, in the same form, into managed.dat beside this file.\n"
        "# One NAME=value a line, in UTF-8; lines that begin with # are comments. velmora-alarm --settings\n"
        "# shows every value in effect and where it comes from.\n");
    for (const Key &key : keys::All) {
        text += u'\n';
        text += QStringLiteral("# %1\n").arg(key.help);
        if (key.hasRange()) text += QStringLiteral("# %1 to %2.\n").arg(key.minimum).arg(key.maximum);
        text += QStringLiteral("#%1=%2\n").arg(key.name, key.defaultValue);
    }
    return text;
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
