#include "settings/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VELMORA_DATA_FROM_BIN
#define VELMORA_DATA_FROM_BIN "../share/velmora-alarm"
#endif

namespace settings {
namespace {

const QString ProgramFolder = QStringLiteral("velmora-alarm");

QString absoluteOrEmpty(const QString &path)
{
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

QString userFolder(const QString &xdgValue, const QString &home, const QString &fallback)
{
    const QString base = absoluteOrEmpty(xdgValue);
    return (base.isEmpty() ? home + fallback : base) + QLatin1Char('/') + ProgramFolder;
}

QString executableDirectoryOfProcess()
{
    // What QCoreApplication::applicationDirPath() reads on Linux, available before the application object.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(exe).absolutePath();
}

bool makePrivateDirectory(const QString &path)
{
    if (QFileInfo(path).isDir()) return true;
    const QString parent = QFileInfo(path).absolutePath();
    if (!QFileInfo(parent).isDir() && !makePrivateDirectory(parent)) return false;
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || QFileInfo(path).isDir();
}

} // namespace

ProgramFiles::Environment ProgramFiles::Environment::system()
{
    Environment env;
    env.home = absoluteOrEmpty(qEnvironmentVariable("HOME"));
    if (env.home.isEmpty()) {
        // A session without HOME (started by a service manager, say): the account's home.
        if (const struct passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
            env.home = absoluteOrEmpty(QFile::decodeName(pw->pw_dir));
    }
    if (env.home.isEmpty()) env.home = QDir::rootPath();
    env.configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    env.cacheHome = qEnvironmentVariable("XDG_CACHE_HOME");
    env.stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    env.configDirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    return env;
}

ProgramFiles ProgramFiles::resolve(const QString &executableDirectory, const Environment &environment)
{
    ProgramFiles files;
    files.m_executableDirectory = QDir::cleanPath(executableDirectory);
    const QString dir = files.m_executableDirectory;
    // The folder is canonical (symbolic links resolved), so ".." can be taken away by its name.
    const QString data = QDir::cleanPath(dir + QStringLiteral("/" VELMORA_DATA_FROM_BIN));
    if (QFileInfo(data + QStringLiteral("/installed")).isFile()) {
        files.m_layout = Layout::Installed;
        files.m_dataDirectory = data;
        const QString home = QDir::cleanPath(environment.home);
        files.m_configDirectory = userFolder(environment.configHome, home, QStringLiteral("/.config"));
        files.m_cacheDirectory = userFolder(environment.cacheHome, home, QStringLiteral("/.cache"));
        files.m_stateDirectory = userFolder(environment.stateHome, home, QStringLiteral("/.local/state"));
    } else {
        files.m_configDirectory = dir;
        files.m_cacheDirectory = dir + QStringLiteral("/cache");
        files.m_stateDirectory = dir;
    }
    for (const QString &folder : environment.configDirs.split(u':', Qt::SkipEmptyParts)) {
        const QString base = absoluteOrEmpty(folder);
        const QString path = base + QLatin1Char('/') + ProgramFolder;
        if (!base.isEmpty() && !files.m_systemDirectories.contains(path)) files.m_systemDirectories.append(path);
    }
    if (files.m_systemDirectories.isEmpty())
        files.m_systemDirectories.append(QStringLiteral("/etc/xdg/") + ProgramFolder);
    return files;
}

const ProgramFiles &ProgramFiles::current()
{
    static const ProgramFiles files = resolve(executableDirectoryOfProcess(), Environment::system());
    return files;
}

QString ProgramFiles::settingsFile() const
{
    return m_configDirectory + QStringLiteral("/settings.dat");
}

QStringList ProgramFiles::systemSettingsFiles() const
{
    QStringList files;
    for (const QString &folder : m_systemDirectories)
        files.append(folder + QStringLiteral("/settings.dat"));
    return files;
}

QStringList ProgramFiles::managedSettingsFiles() const
{
    QStringList files;
    for (const QString &folder : m_systemDirectories)
        files.append(folder + QStringLiteral("/managed.dat"));
    return files;
}

QString ProgramFiles::certificateFolder() const
{
    return m_configDirectory + QStringLiteral("/certs");
}

QString ProgramFiles::historyFile() const
{
    return m_stateDirectory + QStringLiteral("/history.json");
}

bool ProgramFiles::makeHistoryDirectory() const
{
    return makePrivateDirectory(m_stateDirectory);
}

QString ProgramFiles::soundFile() const
{
    const QString own = m_configDirectory + QStringLiteral("/notify.wav");
    if (!isInstalled() || QFileInfo(own).isFile()) return own;
    return m_dataDirectory + QStringLiteral("/notify.wav");
}

QString ProgramFiles::dictionariesDirectory() const
{
    return (isInstalled() ? m_dataDirectory : m_executableDirectory) + QStringLiteral("/qtwebengine_dictionaries");
}

QString ProgramFiles::translationsDirectory() const
{
    return (isInstalled() ? m_dataDirectory : m_executableDirectory) + QStringLiteral("/translations");
}

QString ProgramFiles::instanceDirectory() const
{
    // Beside the executable the folder itself, as it always was: each unpacked copy is its own instance.
    return isInstalled() ? m_cacheDirectory : m_executableDirectory;
}

bool ProgramFiles::makeUserDirectories() const
{
    if (!isInstalled()) return true;
    const bool config = makePrivateDirectory(m_configDirectory);
    const bool cache = makePrivateDirectory(m_cacheDirectory);
    return config && cache;
}

} // namespace settings
