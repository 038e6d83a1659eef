// The program brings itself back: a page whose renderer was killed loads again by itself and notices
// flow as before; when the engine can no longer start renderers, the program starts itself again as
// the operator left it. The real program against the demo help-desk.
#include "ProgramHarness.h"
#include "gui/WebEngineTest.h"

#include "app/ProgramRestart.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <csignal>

using namespace e2e;

namespace {

const QString ProgramLine = QStringLiteral("console: velmora-demo program 1.02.06");
const QString RestoredPopup = QStringLiteral("Velmora Alarm - Sayfa beklenmedik biçimde kapandı ve yeniden yüklendi.");
const QString UnresponsivePopup = QStringLiteral("Velmora Alarm - Sayfa yanıt vermediği için yeniden yüklendi.");
// The hang limit, shortened for these tests only.
const QString ShortSilenceMs = QStringLiteral("3000");

struct ProcessInfo {
    qint64 pid = 0;
    qint64 parent = 0;
    QByteArray commandLine;
    QString executable;
};

QList<ProcessInfo> processes()
{
    QList<ProcessInfo> result;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // A process that has ended but is not yet reaped is no longer one of the engine's.
        if (fields.size() < 2 || fields.at(0) == "Z") continue;
        ProcessInfo p;
        p.pid = pid;
        p.parent = fields.at(1).toLongLong();
        p.commandLine = cmdline.readAll();
        p.executable = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        result.append(p);
    }
    return result;
}

// The engine's zygotes (children of the program) and the renderers they forked.
QList<qint64> zygotes(qint64 program)
{
    QList<qint64> result;
    for (const ProcessInfo &p : processes())
        if (p.parent == program && p.commandLine.contains("--type=zygote")) result.append(p.pid);
    return result;
}

QList<qint64> renderers(qint64 program)
{
    const QList<qint64> z = zygotes(program);
    QList<qint64> result;
    for (const ProcessInfo &p : processes())
        if (z.contains(p.parent)) result.append(p.pid);
    return result;
}

void killAll(const QList<qint64> &pids)
{
    for (qint64 pid : pids)
        ::kill(pid_t(pid), SIGKILL);
}

// The program running from dir other than the given one: the restarted process.
qint64 programIn(const QString &dir, qint64 other)
{
    for (const ProcessInfo &p : processes())
        if (p.pid != other && p.executable == dir + QStringLiteral("/velmora-alarm")) return p.pid;
    return 0;
}

void clickAt(const QPoint &p)
{
    runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                                        QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void killedRendererComesBack();
    void hungPageComesBack();
    void pageInTheTrayIsNotTakenForHung();
    void rendererDiesWhileThePageLoads_data();
    void rendererDiesWhileThePageLoads();
    void engineThatCannotStartRenderersRestarts_data();
    void engineThatCannotStartRenderersRestarts();
    void hungProgramStartsAgain();
    void hungProgramRestartedTooOftenStays();

private:
    static bool pageConnected(DemoServer &server)
    {
        return QTest::qWaitFor([&server] { return server.clients() >= 1; }, 30000);
    }
    static int clickEvents(Program &program, const QString &title)
    {
        int n = 0;
        static const QRegularExpression line(QStringLiteral("console: velmora-demo notice-click (\\{.*\\})"));
        auto it = line.globalMatch(program.stderrText());
        while (it.hasNext())
            if (QJsonDocument::fromJson(it.next().captured(1).toUtf8()).object().value(QStringLiteral("ntitle")) ==
                title)
                ++n;
        return n;
    }
    X11 m_x;
};

void TestRecovery::initTestCase()
{
    QVERIFY2(m_x.ok(), "needs the X server of the test command");
    QVERIFY(QFile::exists(binDir() + QStringLiteral("/velmora-alarm")));
}

void TestRecovery::killedRendererComesBack()
{
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/")), false);
    QVERIFY(program.start());
    QVERIFY(pageConnected(server));
    QTRY_COMPARE_WITH_TIMEOUT(program.countInStderr(ProgramLine), 1, 10000);
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 10000));

    // Every renderer of the program goes, as the out-of-memory killer would take them.
    const QList<qint64> before = renderers(program.pid());
    QVERIFY(!before.isEmpty());
    killAll(before);

    // The page loads again by itself, as after a start: the program's announcement is there, and the
    // operator is told.
    QTRY_COMPARE_WITH_TIMEOUT(program.countInStderr(ProgramLine), 2, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), RestoredPopup).size(), 1, 10000);
    QVERIFY(pageConnected(server));
    for (qint64 pid : before)
        QVERIFY(!renderers(program.pid()).contains(pid));

    // A notice pushed now becomes a pop-up with nobody's help, and its click reaches the page.
    QCOMPARE(server.console(QStringLiteral(R"({"ntype":1,"ntitle":"Geri geldi","nmsg":"Deniz: merhaba"})")), 200);
    const QString popup = QStringLiteral("Geri geldi - Deniz: merhaba");
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), popup).size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_x.windowsOf(program.pid(), popup).value(0).geometry.height() >= 140, 5000);
    clickAt(m_x.windowsOf(program.pid(), popup).value(0).geometry.center());
    QTRY_COMPARE_WITH_TIMEOUT(clickEvents(program, QStringLiteral("Geri geldi")), 1, 10000);
    QVERIFY(processAlive(program.pid()));
}

void TestRecovery::hungPageComesBack()
{
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/")), false);
    program.setEnvironment(QStringLiteral("VELMORA_TEST_UNRESPONSIVE_MS"), ShortSilenceMs);
    QVERIFY(program.start());
    QVERIFY(pageConnected(server));
    QTRY_COMPARE_WITH_TIMEOUT(program.countInStderr(ProgramLine), 1, 10000);
    const QList<qint64> before = renderers(program.pid());
    QVERIFY(!before.isEmpty());

    // The page's script runs for ever: no crash, no signal of the engine's.
    QCOMPARE(server.post(QStringLiteral("/api/hang"), {}), 200);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), UnresponsivePopup).size(), 1, 30000);
    QCOMPARE(m_x.windowsOf(program.pid(), RestoredPopup).size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(program.countInStderr(ProgramLine), 2, 10000);
    // The page's renderer was ended and another shows it; the program's other pages keep theirs.
    const QList<qint64> after = renderers(program.pid());
    QVERIFY(std::any_of(before.cbegin(), before.cend(), [&](qint64 pid) { return !after.contains(pid); }));
    QVERIFY(std::any_of(after.cbegin(), after.cend(), [&](qint64 pid) { return !before.contains(pid); }));

    QVERIFY(pageConnected(server));
    QCOMPARE(server.console(QStringLiteral(R"({"ntype":1,"ntitle":"Yine burada","nmsg":"Deniz: merhaba"})")), 200);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), QStringLiteral("Yine burada - Deniz: merhaba")).size(), 1,
                              10000);
}

void TestRecovery::pageInTheTrayIsNotTakenForHung()
{
    DemoServer server;
    QVERIFY(server.ok());
    // The page retitles itself every second and says so in its console: a clock that runs while it is away.
    Program program(server.url(QStringLiteral("/title")), false);
    program.setEnvironment(QStringLiteral("VELMORA_TEST_UNRESPONSIVE_MS"), ShortSilenceMs);
    QVERIFY(program.start());
    QVERIFY(pageConnected(server));
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 20000));
    const quint32 main = m_x.windowsOf(program.pid(), MainCaption).value(0).id;
    const QList<qint64> before = renderers(program.pid());
    m_x.closeWindow(main);
    QTRY_VERIFY_WITH_TIMEOUT(!m_x.isViewable(main), 10000);

    // Four times the limit in the tray, and the page goes on as it was.
    const QString tick = QStringLiteral("console: velmora-demo title");
    const int ticks = program.countInStderr(tick);
    QTRY_VERIFY_WITH_TIMEOUT(program.countInStderr(tick) >= ticks + 4 * ShortSilenceMs.toInt() / 1000, 30000);
    QCOMPARE(renderers(program.pid()), before);
    QVERIFY2(!program.stderrText().contains(QStringLiteral("has not answered")), qPrintable(program.stderrText()));
    QCOMPARE(m_x.windowsOf(program.pid(), UnresponsivePopup).size(), 0);
    QCOMPARE(program.countInStderr(ProgramLine), 1);
}

void TestRecovery::rendererDiesWhileThePageLoads_data()
{
    QTest::addColumn<int>("kills"); // of every renderer, 75 ms apart
    QTest::newRow("one kill") << 1;
    QTest::newRow("two kills in a burst") << 2;
}

void TestRecovery::rendererDiesWhileThePageLoads()
{
    QFETCH(int, kills);
    TestPageServer server;
    // The page's script is held on its first request, so that the page is still loading when its
    // renderer goes; once loaded, the page raises a notice.
    server.pages["/"] = "<html><body><script src=\"/held.js\"></script></body></html>";
    TestPageServer::Reply script = TestPageServer::html(
        R"(console.log('velmora-test yüklendi');)"
        R"(console.log(JSON.stringify({ntype: 1, ntitle: 'Yüklendi', nmsg: 'Deniz: sayfa geldi'}));)");
    script.contentType = "text/javascript";
    TestPageServer::Reply held;
    held.mode = TestPageServer::Reply::Hang;
    server.replies["/held.js"] = script;
    server.next["/held.js"] = {held};
    Program program(server.url("/"), false);
    QVERIFY(program.start());
    QTRY_VERIFY_WITH_TIMEOUT(server.requested.contains("/held.js"), 30000);
    QVERIFY(!renderers(program.pid()).isEmpty());
    int killed = 0;
    const auto killRenderers = [&] {
        killAll(renderers(program.pid()));
        ++killed;
    };
    killRenderers();
    QTimer burst;
    burst.setInterval(75);
    connect(&burst, &QTimer::timeout, this, [&] {
        if (killed < kills) killRenderers();
    });
    burst.start();
    QTRY_COMPARE_WITH_TIMEOUT(killed, kills, 5000);
    burst.stop();

    // The page loads its address again, not an error page, and is told as restored only then.
    QTRY_COMPARE_WITH_TIMEOUT(program.countInStderr(QStringLiteral("console: velmora-test yüklendi")), 1, 30000);
    // The first document's notice waits for the protocol channel, which starts with that document.
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), QStringLiteral("Yüklendi - Deniz: sayfa geldi")).size(), 1,
                              40000);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), RestoredPopup).size(), 1, 10000);
    QCOMPARE(server.requested.count("/held.js"), 2);
    QCOMPARE(program.countInStderr(QStringLiteral("console: velmora-test yüklendi")), 1);
    QVERIFY(processAlive(program.pid()));
}

void TestRecovery::engineThatCannotStartRenderersRestarts_data()
{
    QTest::addColumn<bool>("inTray");
    QTest::newRow("window shown") << false;
    QTest::newRow("window in the tray") << true;
}

void TestRecovery::engineThatCannotStartRenderersRestarts()
{
    QFETCH(bool, inTray);
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/")), false);
    // The successor writes where its predecessor wrote: a file outlives the first process.
    const QString log = program.dir() + QStringLiteral("/output.log");
    program.process().setStandardOutputFile(log);
    program.process().setStandardErrorFile(log);
    const auto logged = [&log] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    QVERIFY(program.start());
    QVERIFY(pageConnected(server));
    QTRY_COMPARE_WITH_TIMEOUT(logged().count(ProgramLine), 1, 10000);
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 10000));
    const quint32 main = m_x.windowsOf(program.pid(), MainCaption).value(0).id;
    QTRY_VERIFY_WITH_TIMEOUT(m_x.isViewable(main), 10000);
    if (inTray) {
        QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), main, 10000);
        runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
        QTRY_VERIFY_WITH_TIMEOUT(!m_x.isViewable(main), 10000);
    }

    // Without its zygotes the engine cannot start a renderer again.
    const QList<qint64> zs = zygotes(program.pid());
    QVERIFY(!zs.isEmpty());
    killAll(zs + renderers(program.pid()));

    // The program ends in order and a new one takes its place, with its window as it was.
    QVERIFY(program.process().waitForFinished(60000));
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    qint64 successor = 0;
    QTRY_VERIFY_WITH_TIMEOUT((successor = programIn(program.dir(), program.pid())) != 0, 10000);
    const auto cleanup = qScopeGuard([successor] { ::kill(pid_t(successor), SIGKILL); });
    QVERIFY(pageConnected(server));
    // Its page is the page of a normal start, and its notices come through.
    QTRY_COMPARE_WITH_TIMEOUT(logged().count(ProgramLine), 2, 20000);
    QCOMPARE(server.console(QStringLiteral(R"({"ntype":1,"ntitle":"Yeniden","nmsg":"Ece: selam"})")), 200);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(successor, QStringLiteral("Yeniden - Ece: selam")).size(), 1, 10000);
    const auto shownWindows = [&] {
        int n = 0;
        for (const XWindow &w : m_x.windowsOf(successor, MainCaption))
            if (m_x.isViewable(w.id)) ++n;
        return n;
    };
    if (inTray)
        QCOMPARE(shownWindows(), 0);
    else
        QTRY_COMPARE_WITH_TIMEOUT(shownWindows(), 1, 10000);
    // The successor holds the single-instance lock: a further start only brings its window forward.
    Program again(server.url(QStringLiteral("/")), false, {}, {}, program.dir());
    QVERIFY(again.start());
    QVERIFY(again.process().waitForFinished(20000));
    QCOMPARE(again.process().exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(shownWindows(), 1, 10000);
    QVERIFY(processAlive(successor));
}

namespace {

const QString RestartedUnresponsivePopup =
    QStringLiteral("Velmora Alarm - Program yanıt vermediği için yeniden başlatıldı.");

// The program, told how to make its main thread sleep for good (SIGUSR2) and with a watchdog that waits
// 3 s instead of 30; extra: more of its environment.
void prepareHang(Program &program, const QString &log, const QList<std::pair<QString, QString>> &extra = {})
{
    QProcessEnvironment env = program.process().processEnvironment();
    env.insert(QStringLiteral("VELMORA_TEST_HANG_SIGNAL"), QStringLiteral("1"));
    env.insert(QStringLiteral("VELMORA_TEST_WATCHDOG_MS"), QStringLiteral("3000"));
    for (const auto &[name, value] : extra)
        env.insert(name, value);
    program.process().setProcessEnvironment(env);
    program.process().setStandardOutputFile(log);
    program.process().setStandardErrorFile(log);
}

QString readLog(const QString &log)
{
    QFile f(log);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

void TestRecovery::hungProgramStartsAgain()
{
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/")), false);
    const QString log = program.dir() + QStringLiteral("/output.log");
    prepareHang(program, log);
    QVERIFY(program.start());
    QVERIFY(pageConnected(server));
    QTRY_COMPARE_WITH_TIMEOUT(readLog(log).count(ProgramLine), 1, 10000);
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 10000));
    const QList<qint64> engine = program.children() + renderers(program.pid());
    QVERIFY(!engine.isEmpty());

    // The main thread stops answering: the watchdog ends the process and a new one takes its place.
    program.signal(SIGUSR2);
    QVERIFY(program.process().waitForFinished(30000));
    qint64 successor = 0;
    QTRY_VERIFY_WITH_TIMEOUT((successor = programIn(program.dir(), program.pid())) != 0, 10000);
    const auto cleanup = qScopeGuard([successor] { ::kill(pid_t(successor), SIGKILL); });
    // None of the hung program's engine processes is left behind.
    QTRY_VERIFY_WITH_TIMEOUT(std::none_of(engine.cbegin(), engine.cend(),
                                          [](qint64 pid) {
                                              const QList<ProcessInfo> all = processes();
                                              return std::any_of(all.cbegin(), all.cend(),
                                                                 [pid](const ProcessInfo &p) { return p.pid == pid; });
                                          }),
                             10000);

    // The new process says why it started, and notices come again.
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(successor, RestartedUnresponsivePopup).size(), 1, 30000);
    QVERIFY(pageConnected(server));
    QTRY_COMPARE_WITH_TIMEOUT(readLog(log).count(ProgramLine), 2, 20000);
    QCOMPARE(server.console(QStringLiteral(R"({"ntype":1,"ntitle":"Uyandı","nmsg":"Can: selam"})")), 200);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(successor, QStringLiteral("Uyandı - Can: selam")).size(), 1, 10000);
    QVERIFY(m_x.waitForOneWindow(successor, MainCaption, 10000));
}

void TestRecovery::hungProgramRestartedTooOftenStays()
{
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/")), false);
    const QString log = program.dir() + QStringLiteral("/output.log");
    // This start is already the last restart the hour allows.
    const QString state = QStringLiteral("shown;%1;%2")
                              .arg(app::ProgramRestart::MaxRestarts)
                              .arg(QDateTime::currentSecsSinceEpoch() - 60);
    prepareHang(program, log, {{QStringLiteral("VELMORA_RESTART"), state}});
    QVERIFY(program.start());
    QVERIFY(pageConnected(server));
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 10000));

    program.signal(SIGUSR2);
    QTRY_VERIFY_WITH_TIMEOUT(readLog(log).contains(QStringLiteral("started again too often")), 30000);
    // The decision is taken: no new process, and the hung one is left as it is.
    QVERIFY(processAlive(program.pid()));
    QCOMPARE(programIn(program.dir(), program.pid()), 0);
    QCOMPARE(program.process().state(), QProcess::Running);
}

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
