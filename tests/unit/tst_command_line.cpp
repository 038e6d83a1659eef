// The program's own options: which arguments are its own, Qt's or the web engine's, and what the built
// program answers to --version, --help, --settings and a refused argument without a display.
#include "app/CommandLine.h"
#include "settings/Keys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using app::CommandLine;

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void builtProgram_data();
    void builtProgram();
    void settingsOfTheBuiltProgram();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("refused");
    using A = CommandLine::Action;
    QTest::newRow("none") << QStringList() << A::Run << QString();
    QTest::newRow("--version") << QStringList{u"--version"_s} << A::Version << QString();
    QTest::newRow("--help") << QStringList{u"--help"_s} << A::Help << QString();
    QTest::newRow("-h") << QStringList{u"-h"_s} << A::Help << QString();
    QTest::newRow("help before version") << QStringList{u"--version"_s, u"-h"_s} << A::Help << QString();
    QTest::newRow("--settings") << QStringList{u"--settings"_s} << A::Settings << QString();
    QTest::newRow("version before settings") << QStringList{u"--settings"_s, u"--version"_s} << A::Version << QString();
    QTest::newRow("engine switches") << QStringList{u"--no-sandbox"_s,     u"--disable-gpu"_s,
                                                    u"--single-process"_s, u"--remote-debugging-port=9222"_s,
                                                    u"--enable-logging"_s, u"--"_s}
                                     << A::Run << QString();
    QTest::newRow("version among engine switches")
        << QStringList{u"--disable-gpu"_s, u"--version"_s} << A::Version << QString();
    QTest::newRow("Qt's options and their values")
        << QStringList{u"-platform"_s, u"offscreen"_s, u"-display"_s, u":1"_s,       u"-style=fusion"_s, u"-session"_s,
                       u"10d3a_1"_s,   u"--name"_s,    u"zil"_s,      u"-reverse"_s, u"-title"_s,        u"x y"_s}
        << A::Run << QString();
    QTest::newRow("Qt's option without its value at the end") << QStringList{u"-platform"_s} << A::Run << QString();
    QTest::newRow("everything after --webEngineArgs")
        << QStringList{u"--webEngineArgs"_s, u"-x"_s, u"adres"_s} << A::Run << QString();
    QTest::newRow("short option") << QStringList{u"-v"_s} << A::Refuse << u"-v"_s;
    QTest::newRow("one-dash long option") << QStringList{u"-version"_s} << A::Refuse << u"-version"_s;
    QTest::newRow("address") << QStringList{u"https://destek.firma.com.tr/"_s} << A::Refuse
                             << u"https://destek.firma.com.tr/"_s;
    QTest::newRow("lone dash") << QStringList{u"-"_s} << A::Refuse << u"-"_s;
    QTest::newRow("argument after a Qt flag")
        << QStringList{u"-reverse"_s, u"dosya.txt"_s} << A::Refuse << u"dosya.txt"_s;
    QTest::newRow("refusal wins over --version")
        << QStringList{u"--version"_s, u"-x"_s, u"-y"_s} << A::Refuse << u"-x"_s;
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, refused);
    const CommandLine command = CommandLine::parse(arguments);
    QCOMPARE(command.action, action);
    QCOMPARE(command.refused, refused);
}

void TestCommandLine::builtProgram_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // the beginning of standard output
    QTest::addColumn<QString>("err"); // the beginning of standard error
    QTest::newRow("--version") << QStringList{u"--version"_s} << 0 << u"Velmora Alarm s1.02.06\n"_s << QString();
    QTest::newRow("--help") << QStringList{u"--help"_s} << 0 << u"Kullanım: velmora-alarm [SEÇENEK]...\n"_s
                            << QString();
    QTest::newRow("-h with engine switches")
        << QStringList{u"--no-sandbox"_s, u"-h"_s} << 0 << u"Kullanım: velmora-alarm"_s << QString();
    QTest::newRow("unknown option") << QStringList{u"-x"_s} << 2 << QString()
                                    << u"velmora-alarm: bilinmeyen seçenek: -x"_s;
    QTest::newRow("address") << QStringList{u"destek.firma.com.tr"_s} << 2 << QString()
                             << u"velmora-alarm: beklenmeyen argüman: destek.firma.com.tr"_s;
}

void TestCommandLine::builtProgram()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // A copy in a folder of its own: whatever the program made there would show.
    QTemporaryDir dir;
    const QString exe = dir.filePath(u"velmora-alarm"_s);
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_BIN_DIR "/velmora-alarm"), exe));
    QVERIFY(QFile(exe).setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
        env.remove(name);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(exe, arguments);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    const QString stdoutText = QString::fromUtf8(p.readAllStandardOutput());
    const QString stderrText = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), status);
    if (out.isEmpty() || arguments == QStringList{u"--version"_s})
        QCOMPARE(stdoutText, out);
    else
        QVERIFY2(stdoutText.startsWith(out), qPrintable(stdoutText));
    if (err.isEmpty()) {
        QCOMPARE(stderrText, QString());
    } else {
        QVERIFY2(stderrText.startsWith(err), qPrintable(stderrText));
        QVERIFY(stderrText.contains(u"velmora-alarm --help"_s)); // where to look next
    }
    if (arguments.contains(u"--help"_s)) QVERIFY(stdoutText.contains(u"--version"_s));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"velmora-alarm"_s});
}

void TestCommandLine::settingsOfTheBuiltProgram()
{
    QTemporaryDir dir;
    const QString exe = dir.filePath(u"velmora-alarm"_s);
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_BIN_DIR "/velmora-alarm"), exe));
    QVERIFY(QFile(exe).setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(dir.filePath(u"settings.dat"_s), "PROGRAM_KISAYOL=K\r\nBILDIRIM_TEKRAR_SN=90\r\n"
                                           "ProxyStartServer=socks5://ayse:gizli@10.0.0.5:1080\r\n");
    QTemporaryDir machine;
    write(machine.filePath(u"velmora-alarm/settings.dat"_s), "BILDIRIM_BOSTA_SN=300\r\nPROGRAM_KISAYOL=M\r\n");
    write(machine.filePath(u"velmora-alarm/managed.dat"_s),
          "PROGRAM_ANASAYFA=destek.firma.com.tr\r\nBILDIRIM_TEKRAR_SN=30\r\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"DISPLAY"_s);
    env.insert(u"XDG_CONFIG_DIRS"_s, u"relative/is/unset:"_s + machine.path());
    p.setProcessEnvironment(env);
    p.start(exe, {u"--settings"_s});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), QString());
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), u"# managed:  "_s + machine.filePath(u"velmora-alarm/managed.dat"_s));
    QCOMPARE(lines.value(1), u"# user:     "_s + dir.filePath(u"settings.dat"_s));
    QCOMPARE(lines.value(2), u"# system:   "_s + machine.filePath(u"velmora-alarm/settings.dat"_s));
    for (const QString &line : {u"user     PROGRAM_KISAYOL=K"_s, u"managed  PROGRAM_ANASAYFA=destek.firma.com.tr"_s,
                                u"system   BILDIRIM_BOSTA_SN=300"_s, u"managed  BILDIRIM_TEKRAR_SN=30"_s,
                                u"default  BILDIRIM_EKRAN=birincil"_s, u"user     ProxyStartServer=********"_s,
                                u"default  ProxyStartPacUrl="_s})
        QVERIFY2(lines.contains(line), qPrintable(line));
    // Every setting once, and no secret.
    QCOMPARE(lines.size(), qsizetype(3 + settings::keys::All.size()));
    QVERIFY(!lines.join(u'\n').contains(u"gizli"_s));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{u"settings.dat"_s, u"velmora-alarm"_s}));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
