// Where the program keeps its files: beside the executable, or, run from its installed location, in the
// user's XDG folders; never some here and some there.
#include "settings/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;
using settings::ProgramFiles;

namespace {

// Builds small directory trees in a temporary folder and checks which paths
// ProgramFiles::resolve() derives from an executable's folder and an Environment. A test first
// creates the marker, sound or blocking files it needs, then resolves, then compares the answers
// with paths under the same root. The marker is the file share/velmora-alarm/installed next to the
// bin folder: with it the user's XDG folders are expected, without it the executable's own folder.
// init() replaces the temporary folder before every test function and table row, so a marker made
// for one row cannot decide the next.
bool touch(const QString &path)
{
    // Opening for writing creates a file but not its parent folders. A failure here shows up as a
    // failed open below.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

// Gives the permission bits alone, without file type, set-id or sticky bits. A path that cannot be
// examined gives -1, which no real mode equals, so a missing folder fails a comparison with 0700.
int mode(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

// Qt Test runs the private slots as tests and pairs each X_data() with X(). The table function
// runs once, before init() has made the folder for its rows, so tables cannot call root(); they
// hold {root} and {home} as text for the test to expand.
class TestProgramFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The assignment destroys the previous row's QTemporaryDir, which deletes that folder with
        // its contents.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void places_data();
    void places();
    void installedSoundPrefersTheUsersOwn();
    void historyPlace_data();
    void historyPlace();
    void userDirectoriesArePrivate();
    void machineSettingsFolders_data();
    void machineSettingsFolders();

private:
    QString root() const { return m_dir->path(); }
    // {root} and {home} in a path of the table.
    QString expand(const QString &path) const
    {
        // Text without a placeholder comes out unchanged, so the empty and relative XDG values of
        // the tables reach resolve() as they are. {home} becomes root()/home, which is not created
        // here.
        return QString(path).replace(u"{root}"_s, root()).replace(u"{home}"_s, root() + u"/home"_s);
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestProgramFiles::places_data()
{
    QTest::addColumn<QString>("exeDir");
    QTest::addColumn<QStringList>("files"); // made before resolving; a trailing "/" makes a folder
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("cacheHome");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("configDir"); // settings.dat, certs/
    QTest::addColumn<QString>("cacheDir");
    QTest::addColumn<QString>("dictionaries");
    QTest::addColumn<QString>("instanceDir");

    const QString conf = u"{root}/xdg/conf"_s;
    const QString kasa = u"{root}/xdg/kasa"_s;
    // No marker, so the XDG folders given are ignored and everything stays in the executable's
    // folder.
    QTest::newRow("build tree") << u"{root}/build/bin"_s << QStringList{u"build/bin/notify.wav"_s} << conf << kasa
                                << false << u"{root}/build/bin"_s << u"{root}/build/bin/cache"_s
                                << u"{root}/build/bin/qtwebengine_dictionaries"_s << u"{root}/build/bin"_s;
    // A share folder of the right name is not enough: it holds a sound but no marker, so this
    // still counts as not installed.
    QTest::newRow("unpacked folder with a share folder beside it")
        << u"{root}/app/bin"_s << QStringList{u"app/share/velmora-alarm/notify.wav"_s} << conf << kasa << false
        << u"{root}/app/bin"_s << u"{root}/app/bin/cache"_s << u"{root}/app/bin/qtwebengine_dictionaries"_s
        << u"{root}/app/bin"_s;
    // The trailing slash makes places() create a folder called "installed"; the marker has to be a
    // file.
    QTest::newRow("marker is a folder") << u"{root}/usr/bin"_s << QStringList{u"usr/share/velmora-alarm/installed/"_s}
                                        << conf << kasa << false << u"{root}/usr/bin"_s << u"{root}/usr/bin/cache"_s
                                        << u"{root}/usr/bin/qtwebengine_dictionaries"_s << u"{root}/usr/bin"_s;
    // From usr/bin the marker is found at usr/share/velmora-alarm. Settings then go to the config
    // folder, while the cache and the instance directory share the cache folder. The dictionaries
    // stay in the installation's share folder.
    QTest::newRow("installed") << u"{root}/usr/bin"_s << QStringList{u"usr/share/velmora-alarm/installed"_s} << conf
                               << kasa << true << u"{root}/xdg/conf/velmora-alarm"_s
                               << u"{root}/xdg/kasa/velmora-alarm"_s
                               << u"{root}/usr/share/velmora-alarm/qtwebengine_dictionaries"_s
                               << u"{root}/xdg/kasa/velmora-alarm"_s;
    // The share folder is found from the executable's place, not at a fixed /usr: usr/local/bin
    // leads to usr/local/share.
    QTest::newRow("installed under /usr/local")
        << u"{root}/usr/local/bin"_s << QStringList{u"usr/local/share/velmora-alarm/installed"_s} << conf << kasa
        << true << u"{root}/xdg/conf/velmora-alarm"_s << u"{root}/xdg/kasa/velmora-alarm"_s
        << u"{root}/usr/local/share/velmora-alarm/qtwebengine_dictionaries"_s << u"{root}/xdg/kasa/velmora-alarm"_s;
    // Null strings stand for unset variables, so the defaults .config and .cache below the home
    // folder apply.
    QTest::newRow("installed, XDG folders unset")
        << u"{root}/usr/bin"_s << QStringList{u"usr/share/velmora-alarm/installed"_s} << QString() << QString() << true
        << u"{home}/.config/velmora-alarm"_s << u"{home}/.cache/velmora-alarm"_s
        << u"{root}/usr/share/velmora-alarm/qtwebengine_dictionaries"_s << u"{home}/.cache/velmora-alarm"_s;
    // "xdg/conf" and "kasa" would depend on the working directory, so they must give the same
    // result as unset ones.
    QTest::newRow("installed, relative XDG folders are ignored")
        << u"{root}/usr/bin"_s << QStringList{u"usr/share/velmora-alarm/installed"_s} << u"xdg/conf"_s << u"kasa"_s
        << true << u"{home}/.config/velmora-alarm"_s << u"{home}/.cache/velmora-alarm"_s
        << u"{root}/usr/share/velmora-alarm/qtwebengine_dictionaries"_s << u"{home}/.cache/velmora-alarm"_s;
    // The extra slashes, also the one on the executable's folder, must not show in the results:
    // "{root}/xdg/kasa//" still gives "{root}/xdg/kasa/velmora-alarm".
    QTest::newRow("installed, XDG folders with a trailing slash")
        << u"{root}/usr/bin/"_s << QStringList{u"usr/share/velmora-alarm/installed"_s} << conf + u"/"_s
        << kasa + u"//"_s << true << u"{root}/xdg/conf/velmora-alarm"_s << u"{root}/xdg/kasa/velmora-alarm"_s
        << u"{root}/usr/share/velmora-alarm/qtwebengine_dictionaries"_s << u"{root}/xdg/kasa/velmora-alarm"_s;
}

void TestProgramFiles::places()
{
    QFETCH(QString, exeDir);
    QFETCH(QStringList, files);
    QFETCH(QString, configHome);
    QFETCH(QString, cacheHome);
    QFETCH(bool, installed);
    QFETCH(QString, configDir);
    QFETCH(QString, cacheDir);
    QFETCH(QString, dictionaries);
    QFETCH(QString, instanceDir);

    // Made separately because several rows put no file in the executable's folder.
    QVERIFY(QDir().mkpath(expand(exeDir)));
    for (const QString &file : files) {
        const QString path = root() + u"/"_s + file;
        // The table's trailing slash chooses between a folder and an empty file; the marker needs
        // no content, just to exist.
        QVERIFY(file.endsWith(u'/') ? QDir().mkpath(path) : touch(path));
    }
    const ProgramFiles::Environment env{root() + u"/home"_s, expand(configHome), expand(cacheHome)};
    const ProgramFiles p = ProgramFiles::resolve(expand(exeDir), env);

    QCOMPARE(p.isInstalled(), installed);
    QCOMPARE(p.settingsFile(), expand(configDir) + u"/settings.dat"_s);
    QCOMPARE(p.certificateFolder(), expand(configDir) + u"/certs"_s);
    QCOMPARE(p.cacheDirectory(), expand(cacheDir));
    QCOMPARE(p.dictionariesDirectory(), expand(dictionaries));
    QCOMPARE(p.instanceDirectory(), expand(instanceDir));
    // An installed program has two possible places for its sound, which
    // installedSoundPrefersTheUsersOwn() covers.
    if (!installed) QCOMPARE(p.soundFile(), expand(configDir) + u"/notify.wav"_s);
    // Two users (or two cache folders) of one installation are two instances; beside the executable, the
    // folder alone decides.
    const ProgramFiles other = ProgramFiles::resolve(expand(exeDir), {env.home, env.configHome, root() + u"/x"_s});
    // The second resolve() changes nothing but the cache folder. Installed, the instance directory
    // follows it, from {root}/xdg/kasa to {root}/x, and the two differ; otherwise both are the
    // executable's folder and must be equal.
    QCOMPARE(other.instanceDirectory() != p.instanceDirectory(), installed);
}

void TestProgramFiles::historyPlace_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("stateHome");
    QTest::addColumn<QString>("history");
    // The state folder is set in this row too, to show that a copy without the marker ignores it.
    QTest::newRow("beside settings.dat") << false << u"{root}/xdg/state"_s << u"{root}/usr/bin/history.json"_s;
    QTest::newRow("installed") << true << u"{root}/xdg/state"_s << u"{root}/xdg/state/velmora-alarm/history.json"_s;
    QTest::newRow("installed, XDG_STATE_HOME unset")
        << true << QString() << u"{home}/.local/state/velmora-alarm/history.json"_s;
    // As with the other XDG folders, a relative value counts as unset and the default below the
    // home folder is used.
    QTest::newRow("installed, relative XDG_STATE_HOME")
        << true << u"state"_s << u"{home}/.local/state/velmora-alarm/history.json"_s;
}

void TestProgramFiles::historyPlace()
{
    QFETCH(bool, installed);
    QFETCH(QString, stateHome);
    QFETCH(QString, history);
    QVERIFY(QDir().mkpath(root() + u"/usr/bin"_s));
    // The marker must be there before resolve(), as it decides between the two places.
    if (installed) QVERIFY(touch(root() + u"/usr/share/velmora-alarm/installed"_s));
    ProgramFiles::Environment env{root() + u"/home"_s, QString(), QString()};
    env.stateHome = stateHome.startsWith(u'{') ? expand(stateHome) : stateHome;
    const ProgramFiles p = ProgramFiles::resolve(root() + u"/usr/bin"_s, env);
    QCOMPARE(p.historyFile(), expand(history));
    // Must succeed in both cases: beside the executable the folder exists already, while the
    // installed rows start without even a home folder.
    QVERIFY(p.makeHistoryDirectory());
    const QFileInfo folder(QFileInfo(p.historyFile()).path());
    QVERIFY(folder.isDir());
    // A folder the program made is its user's only.
    if (installed)
        QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
}

void TestProgramFiles::installedSoundPrefersTheUsersOwn()
{
    QVERIFY(touch(root() + u"/usr/share/velmora-alarm/installed"_s));
    QVERIFY(touch(root() + u"/usr/share/velmora-alarm/notify.wav"_s));
    const QString own = root() + u"/conf/velmora-alarm/notify.wav"_s;
    // Here the home folder is the root itself and the config folder is root/conf, so the user's
    // own sound belongs in conf/velmora-alarm. It does not exist yet, and the installation's sound
    // is the answer.
    const ProgramFiles p = ProgramFiles::resolve(root() + u"/usr/bin"_s, {root(), root() + u"/conf"_s, QString()});
    QVERIFY(p.isInstalled());
    QCOMPARE(p.soundFile(), root() + u"/usr/share/velmora-alarm/notify.wav"_s);
    // Looked for at every call, so a sound the user puts there (or takes away) counts at once.
    QVERIFY(touch(own));
    QCOMPARE(p.soundFile(), own);
    QVERIFY(QFile::remove(own));
    // The file has to go first, since a folder cannot be made over it. The same object p is asked
    // throughout, so no answer may be remembered from resolve() or an earlier call.
    QVERIFY(QDir().mkpath(own)); // a folder of that name is no sound
    QCOMPARE(p.soundFile(), root() + u"/usr/share/velmora-alarm/notify.wav"_s);
}

void TestProgramFiles::userDirectoriesArePrivate()
{
    QVERIFY(touch(root() + u"/usr/share/velmora-alarm/installed"_s));
    const QString home = root() + u"/home"_s;
    const ProgramFiles p = ProgramFiles::resolve(root() + u"/usr/bin"_s, {home, QString(), QString()});
    QVERIFY(p.makeUserDirectories());
    // The parents .config and .cache are checked too, not just the program's own folders in them.
    // With a usual umask such as 022 a plain mkdir would give 0755, so 0700 has to be asked for
    // when the folders are made.
    for (const QString &dir : QStringList{home + u"/.config"_s, home + u"/.config/velmora-alarm"_s, home + u"/.cache"_s,
                                          home + u"/.cache/velmora-alarm"_s})
        QCOMPARE(mode(dir), 0700);
    QVERIFY(p.makeUserDirectories()); // already there

    // A file where the cache folder should be: reported, not hidden.
    const QString blocked = root() + u"/blocked"_s;
    // A folder below a plain file cannot be made by anyone, so this case fails for root as well,
    // unlike one built on permission bits.
    QVERIFY(touch(blocked));
    QVERIFY(
        !ProgramFiles::resolve(root() + u"/usr/bin"_s, {home, QString(), blocked + u"/sub"_s}).makeUserDirectories());

    // Beside the executable there is nothing to make (the browser makes its cache folder itself).
    QVERIFY(QDir().mkpath(root() + u"/portable"_s));
    // This home folder does not exist, so its absence afterwards shows that nothing was made
    // there.
    const ProgramFiles portable = ProgramFiles::resolve(root() + u"/portable"_s, {home + u"2"_s, QString(), QString()});
    QVERIFY(portable.makeUserDirectories());
    QVERIFY(!QFileInfo::exists(home + u"2"_s));
    QVERIFY(!QFileInfo::exists(root() + u"/portable/cache"_s));
}

void TestProgramFiles::machineSettingsFolders_data()
{
    QTest::addColumn<QString>("configDirs"); // $XDG_CONFIG_DIRS
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("unset") << QString() << QStringList{u"/etc/xdg"_s};
    QTest::newRow("one") << u"/opt/firma/xdg"_s << QStringList{u"/opt/firma/xdg"_s};
    // The order of the list is kept in the result, so a caller can tell which folder goes before
    // which.
    QTest::newRow("the first most important")
        << u"/etc/xdg/firma:/etc/xdg"_s << QStringList{u"/etc/xdg/firma"_s, u"/etc/xdg"_s};
    // Splitting at ":" gives "xdg", "", "/etc/xdg/firma/" and "". The relative and the two empty
    // parts drop out, and the last slash is removed from the one that remains.
    QTest::newRow("relative and empty ones count as unset")
        << u"xdg::/etc/xdg/firma/:"_s << QStringList{u"/etc/xdg/firma"_s};
    // When no absolute folder is left, the result is the default /etc/xdg and not an empty list.
    QTest::newRow("only relative ones") << u"xdg:./etc"_s << QStringList{u"/etc/xdg"_s};
    // The two parts are equal once the trailing slash is gone, and a folder is listed once.
    QTest::newRow("twice") << u"/etc/xdg:/etc/xdg/"_s << QStringList{u"/etc/xdg"_s};
}

void TestProgramFiles::machineSettingsFolders()
{
    QFETCH(QString, configDirs);
    QFETCH(QStringList, folders);
    ProgramFiles::Environment env{root() + u"/home"_s, QString(), QString()};
    env.configDirs = configDirs;
    // For an installed program and for any other copy alike.
    QVERIFY(QDir().mkpath(root() + u"/usr/share/velmora-alarm"_s));
    QFile marker(root() + u"/usr/share/velmora-alarm/installed"_s);
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    // The marker lies beside usr/bin and not beside unpacked, so the loop covers an installed and
    // an uninstalled copy with the same environment.
    for (const QString &bin : QStringList{root() + u"/usr/bin"_s, root() + u"/unpacked"_s}) {
        const ProgramFiles files = ProgramFiles::resolve(bin, env);
        QStringList system, managed;
        // Both lists are built in the order of the folders, so the comparisons below check the
        // order as well as the paths.
        for (const QString &folder : folders) {
            system.append(folder + u"/velmora-alarm/settings.dat"_s);
            managed.append(folder + u"/velmora-alarm/managed.dat"_s);
        }
        QCOMPARE(files.systemSettingsFiles(), system);
        QCOMPARE(files.managedSettingsFiles(), managed);
    }
    // Guards the loop above: if the marker were not recognised, both passes would test an
    // uninstalled copy and the installed case would go unnoticed.
    QVERIFY(ProgramFiles::resolve(root() + u"/usr/bin"_s, env).isInstalled());
}

QTEST_GUILESS_MAIN(TestProgramFiles)
#include "tst_program_files.moc"
