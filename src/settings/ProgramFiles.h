#pragma once

#include <QString>
#include <QStringList>

namespace settings {

// Where the program's files live: one rule, decided once per run, so that one instance never keeps some
// files in one place and some in another.
//
// Installed: the executable's folder has the install's marker file at <bin>/../share/velmora-alarm/installed
// (as /usr/bin/velmora-alarm has /usr/share/velmora-alarm/installed). Each user then has settings.dat and
// certs/ in $XDG_CONFIG_HOME/velmora-alarm/, the browser's storage and cache in $XDG_CACHE_HOME/velmora-alarm/,
// the history of notices in $XDG_STATE_HOME/velmora-alarm/, and the sound from
// $XDG_CONFIG_HOME/velmora-alarm/notify.wav when present, else from the install's data folder. The rule looks only at
// the files of the install, never at what the user may write, so it holds for root as well.
//
// Anywhere else (the build tree, a folder the program was unpacked into): everything beside the executable.
class ProgramFiles {
public:
    enum class Layout { BesideExecutable, Installed };

    // What the user's folders come from. Relative or empty XDG values count as unset, as the XDG base
    // base directory rules ask.
    struct Environment {
        QString home;
        QString configHome;   // $XDG_CONFIG_HOME
        QString cacheHome;    // $XDG_CACHE_HOME
        QString stateHome{};  // $XDG_STATE_HOME
        QString configDirs{}; // $XDG_CONFIG_DIRS: folders separated by ":", the first the most important
        static Environment system();
    };

    static ProgramFiles resolve(const QString &executableDirectory, const Environment &environment);
    // The running program's, decided at the first call (also before the application object exists).
    static const ProgramFiles &current();

    Layout layout() const { return m_layout; }
    bool isInstalled() const { return m_layout == Layout::Installed; }
    const QString &executableDirectory() const { return m_executableDirectory; }
    // The install's read-only data (the default sound, the spell-check dictionaries); installed only.
    const QString &dataDirectory() const { return m_dataDirectory; }

    QString settingsFile() const;
    // The machine's settings files in the folders of $XDG_CONFIG_DIRS (/etc/xdg when it names none), the most
    // important first, for an installed program and for any other copy alike: the defaults of the settings
    // (velmora-alarm/settings.dat) and the managed values that hold over the user's (velmora-alarm/managed.dat).
    QStringList systemSettingsFiles() const;
    QStringList managedSettingsFiles() const;
    QString certificateFolder() const;
    // The browser profile's storage and cache.
    const QString &cacheDirectory() const { return m_cacheDirectory; }
    // The history of notices (their texts: the user's only). Beside settings.dat, or installed in
    // $XDG_STATE_HOME/velmora-alarm/.
    QString historyFile() const;
    // The folder of historyFile(), made private (0700) when the program made it; false when it cannot be.
    bool makeHistoryDirectory() const;
    // Looked for at every call: the user's own sound comes and goes while the program runs.
    QString soundFile() const;
    QString dictionariesDirectory() const;
    // The catalogues of the texts in other languages than Turkish (velmora-alarm_<language>.qm).
    QString translationsDirectory() const;
    // What one running instance owns alone (its browser cache): the single-instance key is made from it.
    QString instanceDirectory() const;

    // Creates the user's folders of an installed program (0700, as the XDG base directory rules ask for new
    // ones); false when one cannot be made. Nothing to do beside the executable.
    bool makeUserDirectories() const;

private:
    Layout m_layout = Layout::BesideExecutable;
    QString m_executableDirectory;
    QString m_dataDirectory;
    QString m_configDirectory; // settings.dat, certs/, the user's notify.wav
    QString m_cacheDirectory;
    QString m_stateDirectory;        // the history
    QStringList m_systemDirectories; // <each of $XDG_CONFIG_DIRS>/velmora-alarm
};

} // namespace settings
