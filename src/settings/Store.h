#pragma once

#include "settings/Keys.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

class QFileSystemWatcher;
class QTimer;

namespace settings {

// The program's settings: the values of the key table (Keys.h) in three layers, one save for any number of them,
// and changed(setting) for every value that a save or a change of a file turned into another one. Consumers read a
// value when they start and again when it changes, so a new setting needs its entry in the table and its editor in
// the settings dialog, nothing more.
//
// The layers, each over the one before: the table's defaults; the machine's defaults (system files); the user's
// settings.dat; the machine's managed values, which the user cannot change (locked). The system and managed files
// have settings.dat's format; lines that begin with "#" are comments. Of several system (or managed) files, the
// first that gives a key its value wins. A system or managed file that the program cannot take whole (unreadable,
// not UTF-8, a line that is neither an entry of a known key nor a comment, a number out of its range) counts as
// absent, and is warned of once per version of it. An empty value is no value in every layer.
class Store : public QObject {
    Q_OBJECT
public:
    enum class Layer { Default, System, User, Managed };

    struct Files {
        QString user;
        QStringList system{};  // the most important first
        QStringList managed{}; // the most important first
    };

    explicit Store(Files files, QObject *parent = nullptr);
    // Only the user's file (no system or managed files).
    explicit Store(QString userFile, QObject *parent = nullptr);
    ~Store() override;

    // The running program's (settings::ProgramFiles); made at the first call.
    static Store &program();

    const Files &files() const { return m_files; }

    // The value the program takes for setting. A user's file that cannot be read gives the values below it, and its
    // message in *error (cleared when it could be read).
    QString value(Setting setting, QString *error = nullptr) const;
    // The value as a whole number within the key's range.
    int number(Setting setting) const;
    // The layer that value() comes from.
    Layer layer(Setting setting) const;
    // Set by the managed file: the user's value does not count, and a save leaves it alone.
    bool isLocked(Setting setting) const { return layer(setting) == Layer::Managed; }
    // The value without the user's (and managed) layer: what the user's file falls back to.
    QString valueBelowUser(Setting setting) const;

    // Sets the entries given in the user's file in one save (an empty value removes the entry, so that the layers
    // below apply); locked settings are left out. On failure false, the file as it was, nothing changed and the
    // reason in *error. Then tells of every value that changed.
    bool save(const QList<std::pair<Setting, QString>> &values, QString *error = nullptr);

    // Reads the files again and tells of every value that differs from the last ones told.
    void reload();
    // Reloads whenever one of the files changes, is made or is removed (from the event loop).
    void watchFiles();

    static QString layerName(Layer layer);

Q_SIGNALS:
    void changed(settings::Setting setting);

private:
    using Values = std::array<QString, keys::All.size()>;
    using Layered = std::array<std::optional<QString>, keys::All.size()>;
    Values effectiveValues() const;
    void readMachineFiles();
    static Layered readLayer(const QStringList &paths);
    void updateWatch();

    Files m_files;
    Layered m_system;
    Layered m_managed;
    Values m_values;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_pause = nullptr;
};

} // namespace settings

// For queued signals and data-driven tests.
Q_DECLARE_METATYPE(settings::Setting)
