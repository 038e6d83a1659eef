// The Debian package: every file the installed program reads is in it, where the program looks; its
// menu and autostart entries, icons, metadata and control data; and what lintian, desktop-file-validate
// and appstreamcli say of it.
#include "PackageSupport.h"

#include "app/Tray.h"
#include "app/Version.h"
#include "settings/ProgramFiles.h"
#include "settings/Store.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QIcon>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace package;

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString gunzipped(const QString &path)
{
    return runTool(u"gzip"_s, {u"-dc"_s, path}).output;
}

// The package names a Depends field asks for, alternatives included.
QStringList dependencyNames(const QString &field)
{
    QStringList names;
    for (const QString &clause : field.split(u','))
        for (const QString &alternative : clause.split(u'|'))
            names.append(alternative.trimmed().section(u' ', 0, 0));
    return names;
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void runTimeFiles();
    void desktopEntries();
    void icons_data();
    void icons();
    void control();
    void machineSettings();
    void versionEverywhere();
    void lintian();
    void desktopFileValidate();
    void appstream();

private:
    QString field(const QString &name) const
    {
        return runTool(u"dpkg-deb"_s, {u"-f"_s, packageFile(), name}).output.trimmed();
    }
    Unpacked m_package;
};

void TestPackage::initTestCase()
{
    QVERIFY2(QFileInfo::exists(packageFile()), qPrintable(packageFile()));
    QVERIFY(m_package.ok());
}

void TestPackage::runTimeFiles()
{
    // Where the unpacked program looks for its files, by its own rule.
    const settings::ProgramFiles files =
        settings::ProgramFiles::resolve(m_package.path(u"usr/bin"_s), {m_package.path(u"home"_s), {}, {}});
    QVERIFY(files.isInstalled());
    QVERIFY(QFileInfo(m_package.path(u"usr/bin/velmora-alarm"_s)).isExecutable());
    // Only the program: no test, benchmark or build tool.
    QCOMPARE(QDir(m_package.path(u"usr/bin"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{u"velmora-alarm"_s});

    // Everything the built program reads beside its executable, the installed one finds in its data folder.
    const QString built = QStringLiteral(VELMORA_BIN_DIR);
    QCOMPARE(contents(files.soundFile()), contents(built + u"/notify.wav"_s));
    QVERIFY(!contents(files.soundFile()).isEmpty());
    const QStringList dictionaries = QDir(built + u"/qtwebengine_dictionaries"_s).entryList({u"*.bdic"_s});
    QCOMPARE(QDir(files.dictionariesDirectory()).entryList({u"*.bdic"_s}), dictionaries);
    for (const QString &name : dictionaries) {
        const QString installed = files.dictionariesDirectory() + u'/' + name;
        QCOMPARE(QCryptographicHash::hash(contents(installed), QCryptographicHash::Sha256),
                 QCryptographicHash::hash(contents(built + u"/qtwebengine_dictionaries/"_s + name),
                                          QCryptographicHash::Sha256));
    }
    const QStringList catalogues = QDir(built + u"/translations"_s).entryList({u"*.qm"_s});
    QVERIFY(catalogues.contains(u"velmora-alarm_en.qm"_s));
    QCOMPARE(QDir(files.translationsDirectory()).entryList({u"*.qm"_s}), catalogues);
    for (const QString &name : catalogues)
        QCOMPARE(contents(files.translationsDirectory() + u'/' + name), contents(built + u"/translations/"_s + name));
    // The package's documents.
    for (const QString &doc :
         {u"usr/share/doc/velmora-alarm/copyright"_s, u"usr/share/doc/velmora-alarm/changelog.gz"_s,
          u"usr/share/man/man1/velmora-alarm.1.gz"_s})
        QVERIFY2(QFileInfo(m_package.path(doc)).size() > 0, qPrintable(doc));
}

void TestPackage::desktopEntries()
{
    const QString menuPath = m_package.path(u"usr/share/applications/"_s + desktopId() + u".desktop"_s);
    const QString autostartPath = m_package.path(u"etc/xdg/autostart/"_s + desktopId() + u".desktop"_s);
    const QHash<QString, QString> menu = desktopEntry(menuPath);
    QVERIFY2(!menu.isEmpty(), qPrintable(menuPath));
    // The command of the menu entry is the installed program.
    QCOMPARE(menu.value(u"Exec"_s), u"velmora-alarm"_s);
    QCOMPARE(menu.value(u"Icon"_s), u"velmora-alarm"_s);
    // The class Qt gives the program's windows (its name, see main.cpp), which docks match the entry by.
    QCOMPARE(menu.value(u"StartupWMClass"_s), u"velmora-alarm"_s);
    QVERIFY(menu.value(u"Categories"_s).split(u';').contains(u"Network"_s));
    for (const QString &key : {u"Name"_s, u"Comment"_s, u"GenericName"_s}) {
        QVERIFY2(!menu.value(key).isEmpty(), qPrintable(key));
        QVERIFY2(!menu.value(key + u"[tr]"_s).isEmpty(), qPrintable(key));
    }
    // The session starts the same program; a user turns it off with a copy holding Hidden=true.
    QCOMPARE(desktopEntry(autostartPath), menu);
    QVERIFY(!menu.contains(u"Hidden"_s));
    QVERIFY(QFileInfo(m_package.path(u"usr/share/icons/hicolor/scalable/apps/velmora-alarm.svg"_s)).isFile());
}

void TestPackage::icons_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("inTray"); // a size the tray's icon has too
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size << (size <= 64);
}

void TestPackage::icons()
{
    QFETCH(int, size);
    QFETCH(bool, inTray);
    const QString path = m_package.path(u"usr/share/icons/hicolor/%1x%1/apps/velmora-alarm.png"_s.arg(size));
    const QImage png(path);
    QVERIFY2(!png.isNull(), qPrintable(path));
    QCOMPARE(png.size(), QSize(size, size));
    QVERIFY(png.hasAlphaChannel());
    QCOMPARE(qAlpha(png.pixel(0, 0)), 0);                 // round: the corners are clear
    QCOMPARE(qAlpha(png.pixel(size / 2, size / 2)), 255); // the bell
    // The scalable icon is the drawing the tray renders.
    QCOMPARE(contents(m_package.path(u"usr/share/icons/hicolor/scalable/apps/velmora-alarm.svg"_s)),
             contents(QStringLiteral(VELMORA_SOURCE_DIR "/assets/velmora-alarm.svg")));
    if (!inTray) return;
    const QImage tray =
        app::Tray::programIcon().pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(tray.size(), png.size());
    const QImage installed = png.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const QRgb a = tray.pixel(x, y), b = installed.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
}

void TestPackage::control()
{
    QCOMPARE(field(u"Package"_s), u"velmora-alarm"_s);
    QCOMPARE(QFileInfo(packageFile()).fileName(),
             u"velmora-alarm_%1_%2.deb"_s.arg(field(u"Version"_s), field(u"Architecture"_s)));
    QCOMPARE(field(u"Architecture"_s), runTool(u"dpkg"_s, {u"--print-architecture"_s}).output.trimmed());
    QStringList depends = dependencyNames(field(u"Depends"_s));
    // From the linked libraries, the web engine's helper process among them (nothing of ours links it).
    for (const QString &name : {u"libqt6webenginewidgets6"_s, u"libqt6webenginecore6"_s, u"libqt6svg6"_s,
                                u"libqt6multimedia6"_s, u"libxcb-keysyms1"_s, u"libqt6webenginecore6-bin"_s})
        QVERIFY2(depends.contains(name), qPrintable(field(u"Depends"_s)));
    QCOMPARE(depends.removeDuplicates(), qsizetype(0));
    // The desktop's sound server plays the notification sound.
    QVERIFY2(dependencyNames(field(u"Recommends"_s)).contains(u"pulseaudio"_s), qPrintable(field(u"Recommends"_s)));

    QTemporaryDir control;
    QCOMPARE(runTool(u"dpkg-deb"_s, {u"-e"_s, packageFile(), control.path()}).status, 0);
    // A local change to the autostart entry or the machine's settings survives an upgrade.
    QCOMPARE(contents(control.filePath(u"conffiles"_s)), QByteArray("/etc/xdg/autostart/" + desktopId().toUtf8() +
                                                                    ".desktop\n/etc/xdg/velmora-alarm/settings.dat\n"));
}

void TestPackage::machineSettings()
{
    // Where the program looks by default ($XDG_CONFIG_DIRS unset), the package's file of defaults: it sets nothing,
    // the program reads it without a warning, and every setting is in it, commented out with its default.
    const settings::ProgramFiles files = settings::ProgramFiles::resolve(m_package.path(u"usr/bin"_s), {});
    QCOMPARE(files.systemSettingsFiles(), QStringList{u"/etc/xdg/velmora-alarm/settings.dat"_s});
    const QString path = m_package.path(u"etc/xdg/velmora-alarm/settings.dat"_s);
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    const settings::Store store({.user = m_package.path(u"home/settings.dat"_s), .system = {path}});
    const QString text = QString::fromUtf8(contents(path));
    for (const settings::Key &key : settings::keys::All) {
        QCOMPARE(store.layer(key.setting), settings::Store::Layer::Default);
        QVERIFY2(text.contains(u"\n#"_s + key.nameString() + u'=' + key.defaultString() + u'\n'),
                 qPrintable(key.nameString()));
    }
    QVERIFY(!QFileInfo::exists(m_package.path(u"etc/xdg/velmora-alarm/managed.dat"_s)));
}

void TestPackage::versionEverywhere()
{
    QCOMPARE(field(u"Version"_s), app::version());
    const QString metainfo =
        QString::fromUtf8(contents(m_package.path(u"usr/share/metainfo/"_s + desktopId() + u".metainfo.xml"_s)));
    QCOMPARE(QRegularExpression(u"<release version=\"([^\"]+)\""_s).match(metainfo).captured(1), app::version());
    QVERIFY(metainfo.contains(u"<launchable type=\"desktop-id\">"_s + desktopId() + u".desktop</launchable>"_s));
    const QString man = gunzipped(m_package.path(u"usr/share/man/man1/velmora-alarm.1.gz"_s));
    QVERIFY2(man.section(u'\n', 0, 0).contains(u"\"Velmora Alarm "_s + app::version() + u'"'),
             qPrintable(man.left(200)));
    const QString changelog = gunzipped(m_package.path(u"usr/share/doc/velmora-alarm/changelog.gz"_s));
    QVERIFY2(changelog.startsWith(u"velmora-alarm ("_s + app::version() + u')'), qPrintable(changelog.left(200)));
}

void TestPackage::lintian()
{
    if (!haveTool(u"lintian"_s)) QSKIP("lintian is not installed (scripts/setup installs it)");
    const ToolRun run = runTool(u"lintian"_s, {u"--fail-on"_s, u"error"_s, u"--display-info"_s, packageFile()}, 300000);
    // What remains (warnings, information) goes to the log for the release notes.
    for (const QString &line : run.output.split(u'\n', Qt::SkipEmptyParts))
        qInfo().noquote() << line;
    QVERIFY2(run.status == 0, qPrintable(run.output));
    QVERIFY2(!run.output.contains(QRegularExpression(u"^E: "_s, QRegularExpression::MultilineOption)),
             qPrintable(run.output));
}

void TestPackage::desktopFileValidate()
{
    if (!haveTool(u"desktop-file-validate"_s))
        QSKIP("desktop-file-validate is not installed (scripts/setup installs it)");
    for (const QString &entry : QStringList{u"usr/share/applications/"_s + desktopId() + u".desktop"_s,
                                            u"etc/xdg/autostart/"_s + desktopId() + u".desktop"_s}) {
        const ToolRun run = runTool(u"desktop-file-validate"_s, {m_package.path(entry)});
        QVERIFY2(run.status == 0 && run.output.trimmed().isEmpty(), qPrintable(entry + u": "_s + run.output));
    }
}

void TestPackage::appstream()
{
    if (!haveTool(u"appstreamcli"_s)) QSKIP("appstreamcli is not installed (scripts/setup installs it)");
    const ToolRun file =
        runTool(u"appstreamcli"_s, {u"validate"_s, u"--no-net"_s, u"--pedantic"_s,
                                    m_package.path(u"usr/share/metainfo/"_s + desktopId() + u".metainfo.xml"_s)});
    QVERIFY2(file.status == 0, qPrintable(file.output));
    // The metadata with the desktop entry and icons it refers to, as the package installs them.
    const ToolRun tree = runTool(u"appstreamcli"_s, {u"validate-tree"_s, u"--no-net"_s, m_package.root()});
    QVERIFY2(tree.status == 0, qPrintable(tree.output));
}

QTEST_MAIN(TestPackage)
#include "tst_package.moc"
