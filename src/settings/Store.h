#pragma once

#include "settings/Keys.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <utility>

namespace settings {

// The program's settings: the values of the key table (Keys.h) as the settings file gives them, one save for
// any number of them, and changed(setting) for every value that a save or a reload turned into another one.
// Consumers read a value when they start and again when it changes, so a new setting needs its entry in the table
// and its editor in the settings dialog, nothing more.
class Store : public QObject {
    Q_OBJECT
public:
    // The settings in file (a settings.dat; see SettingsFile).
    explicit Store(QString file, QObject *parent = nullptr);
    ~Store() override;

    // The running program's, on settings::settingsFilePath(); made at the first call.
    static Store &program();

    const QString &file() const { return m_file; }

    // The value the program takes for setting (Key::effective of the file's entry). A file that cannot be read gives
    // the defaults, and its message in *error (cleared when it could be read).
    QString value(Setting setting, QString *error = nullptr) const;
    // The value as a whole number within the key's range.
    int number(Setting setting) const;

    // Sets every entry given in one save of the file (an empty value removes the entry, so that the default
    // applies); on failure false, the file as it was, nothing changed and the reason in *error. Then tells of every
    // value that changed.
    bool save(const QList<std::pair<Setting, QString>> &values, QString *error = nullptr);

    // Reads the file again and tells of every value that differs from the last ones told.
    void reload();

Q_SIGNALS:
    void changed(settings::Setting setting);

private:
    using Values = std::array<QString, keys::All.size()>;
    Values read() const;

    QString m_file;
    Values m_values;
};

} // namespace settings

// For queued signals and data-driven tests.
Q_DECLARE_METATYPE(settings::Setting)
