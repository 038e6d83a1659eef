#include "settings/Store.h"

#include "settings/SettingsFile.h"

namespace settings {

Store::Store(QString file, QObject *parent) : QObject(parent), m_file(std::move(file)), m_values(read()) {}

Store::~Store() = default;

Store &Store::program()
{
    static Store store(settingsFilePath());
    return store;
}

QString Store::value(Setting setting, QString *error) const
{
    const Key &k = key(setting);
    return k.effective(SettingsFile(m_file).readValue(k.nameString(), QString(), error));
}

int Store::number(Setting setting) const
{
    const Key &k = key(setting);
    return k.number(value(setting)).value_or(k.number(k.defaultString()).value_or(0));
}

Store::Values Store::read() const
{
    Values values;
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = value(keys::All[i].setting);
    return values;
}

bool Store::save(const QList<std::pair<Setting, QString>> &values, QString *error)
{
    QList<std::pair<QString, QString>> entries;
    entries.reserve(values.size());
    for (const auto &[setting, value] : values)
        entries.append({key(setting).nameString(), value});
    if (!SettingsFile(m_file).writeValues(entries, error)) return false;
    reload();
    return true;
}

void Store::reload()
{
    const Values now = read();
    const Values before = std::exchange(m_values, now);
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i] != before[i]) Q_EMIT changed(keys::All[i].setting);
}

} // namespace settings
