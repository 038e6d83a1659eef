// The program as a user runs it, against the demo help-desk: notices written by the page become
// pop-ups on the X server, the sound plays, the live-support page in front keeps quiet, a click on a
// pop-up brings the window back, a flood never buries the newest notice (it takes the cell of the oldest
// pop-up at once), and SIGTERM ends everything in order.
#include "ProgramHarness.h"

#include <QRegularExpression>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>

using namespace e2e;

namespace {

QString notice(int ntype, const QString &title, const QString &msg, bool sound)
{
    return QStringLiteral(R"({"ntype":%1,"ntitle":"%2","nmsg":"%3","nsound":%4})")
        .arg(ntype)
        .arg(title, msg, sound ? QStringLiteral("true") : QStringLiteral("false"));
}

int freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

} // namespace

class TestNotices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void noticesBecomePopups();
    void liveStreamComesBackAfterAFault_data();
    void liveStreamComesBackAfterAFault();
    void liveSupportPageInFrontKeepsQuiet();
    void soundPlaysOnlyWithTheFile();
    void floodNeverBuriesTheNewest();
    void sigtermEndsInOrder();

private:
    // Waits until the program's page is connected to the demo server's push.
    static bool pageConnected(DemoServer &server, int clients = 1)
    {
        return QTest::qWaitFor([&] { return server.clients() >= clients; }, 30000);
    }
    X11 m_x;
};

void TestNotices::initTestCase()
{
    QVERIFY2(m_x.ok(), "needs the X server of the test command");
    QVERIFY(QFile::exists(binDir() + QStringLiteral("/velmora-alarm")));
}

void TestNotices::noticesBecomePopups()
{
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/")), false);
    QVERIFY(program.start());
    QVERIFY(pageConnected(server));
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 10000));

    const QString first = notice(2, QStringLiteral("Yeni Mesaj"), QStringLiteral("Ayşe Yılmaz: Merhaba"), false);
    const QString firstName = QStringLiteral("Yeni Mesaj - Ayşe Yılmaz Yeni Mesaj");
    QCOMPARE(server.console(first), 200);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), firstName).size(), 1, 10000);
    const QRect screen(0, 0, 1920, 1080);
    QTRY_VERIFY_WITH_TIMEOUT(m_x.windowsOf(program.pid(), firstName).value(0).geometry.height() == 152, 5000);
    const QRect popup = m_x.windowsOf(program.pid(), firstName).value(0).geometry;
    const quint32 firstWindow = m_x.windowsOf(program.pid(), firstName).value(0).id;
    QCOMPARE(popup.right(), screen.right());
    QCOMPARE(popup.width(), 250);
    QVERIFY(popup.bottom() > 900);

    // A duplicate, messages that are no notices, and an uncaught exception; then a marker notice.
    // The page logs in order, so once the marker shows, everything before it has been handled.
    QCOMPARE(server.console(first), 200);
    QCOMPARE(server.console(QStringLiteral(R"({"ntitle":"Bozuk","nmsg":)")), 200);
    QCOMPARE(server.console(QStringLiteral(R"({"ntitle":"Eksik","mesaj":"x"})")), 200);
    QCOMPARE(server.console(QStringLiteral("ntitle ve nmsg ama JSON değil")), 200);
    QCOMPARE(server.post(QStringLiteral("/api/throw"), {}), 200);
    QCOMPARE(server.console(notice(1, QStringLiteral("Sıra"), QStringLiteral("  işaretçi \\r\\n"), false)), 200);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), QStringLiteral("Sıra - işaretçi")).size(), 1, 10000);
    QCOMPARE(m_x.windowsOf(program.pid(), firstName).size(), 1);
    QCOMPARE(m_x.windowsOf(program.pid()).size(), 3); // the main window and two pop-ups
    QTRY_COMPARE_WITH_TIMEOUT(program.countInStderr(QStringLiteral("console: GlobalCEFApp_OnUncaughtException")), 1,
                              5000);

    // Once the first pop-up has gone (15 s on screen), the same notice shows again.
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), firstName).size(), 0, 25000);
    // Its window leaves the screen at height 0, a tick or two before the pop-up itself is gone.
    QTRY_VERIFY_WITH_TIMEOUT(!m_x.exists(firstWindow), 5000);
    QCOMPARE(server.console(first), 200);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), firstName).size(), 1, 10000);
    QCOMPARE(program.countInStderr(QStringLiteral("console: GlobalCEFApp_OnUncaughtException")), 1);
}

void TestNotices::liveSupportPageInFrontKeepsQuiet()
{
    DemoServer server;
    QVERIFY(server.ok());
    SoundSink sink;
    QVERIFY(sink.ok());
    Program program(server.url(QStringLiteral("/operator/live")), true, sink.name());
    QVERIFY(program.start());
    QVERIFY(pageConnected(server));
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 10000));
    const quint32 main = m_x.windowsOf(program.pid(), MainCaption).value(0).id;
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), main, 10000);

    sink.startRecording();
    QCOMPARE(server.console(notice(2, QStringLiteral("Canlı"), QStringLiteral("Ziyaretçi: merhaba"), true)), 200);
    // The program has taken the notice in (and decided on it) while its window was in front.
    QTRY_VERIFY_WITH_TIMEOUT(program.countInStderr(QStringLiteral("Ziyaretçi: merhaba")) > 0, 10000);
    // Closing the window only hides it; notices then come through.
    runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
    QTRY_VERIFY_WITH_TIMEOUT(!m_x.isViewable(main), 10000);
    QVERIFY(program.process().state() == QProcess::Running);
    QCOMPARE(server.console(notice(3, QStringLiteral("Arka"), QStringLiteral("Ali: devir"), false)), 200);
    const QString shown = QStringLiteral("Arka - Ali Transfer İşlemi");
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), shown).size(), 1, 10000);
    // A notice with a sound after it, now that the window is away: its sound is heard, and nothing before.
    const qsizetype quietUntil = sink.samples();
    QCOMPARE(server.console(notice(0, QStringLiteral("Sonra"), QStringLiteral("zil"), true)), 200);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), QStringLiteral("Sonra - zil")).size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(sink.loudSince(quietUntil) > 1000, 10000);
    QCOMPARE(sink.loudSince(0) - sink.loudSince(quietUntil), 0);
    sink.stopRecording();
    QCOMPARE(m_x.windowsOf(program.pid(), QStringLiteral("Canlı - Ziyaretçi Yeni Mesaj")).size(), 0);

    // A click on the pop-up brings the hidden window back, in front; the pop-up goes at once.
    QTRY_VERIFY_WITH_TIMEOUT(m_x.windowsOf(program.pid(), shown).value(0).geometry.height() == 152, 5000);
    const QRect popup = m_x.windowsOf(program.pid(), shown).value(0).geometry;
    runTool(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(popup.center().x()), QString::number(popup.center().y()),
             QStringLiteral("click"), QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(m_x.isViewable(main), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), main, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), shown).size(), 0, 5000);
}

void TestNotices::soundPlaysOnlyWithTheFile()
{
    DemoServer server;
    QVERIFY(server.ok());
    SoundSink sink;
    QVERIFY(sink.ok());
    for (const bool withFile : {true, false}) {
        Program program(server.url(QStringLiteral("/")), withFile, sink.name());
        QVERIFY(program.start());
        QVERIFY(pageConnected(server));
        sink.startRecording();
        const QString title = withFile ? QStringLiteral("Sesli") : QStringLiteral("Sessiz");
        QCOMPARE(server.console(notice(0, title, QStringLiteral("zil"), true)), 200);
        QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), title + QStringLiteral(" - zil")).size(), 1, 10000);
        if (withFile) QTRY_VERIFY_WITH_TIMEOUT(sink.loudSince(0) > 1000, 10000);
        // The program's ordered end comes after the pop-up and any sound it started: the end waits for the
        // pop-ups to shrink away.
        program.signal(SIGTERM);
        QVERIFY(program.process().waitForFinished(15000));
        const int loud = sink.stopRecording();
        if (withFile)
            QVERIFY2(loud > 1000, qPrintable(QString::number(loud)));
        else
            QCOMPARE(loud, 0);
        QCOMPARE(program.process().exitCode(), 0);
        QVERIFY2(!program.stderrText().contains(QLatin1String("notify.wav")), qPrintable(program.stderrText()));
        QTRY_COMPARE_WITH_TIMEOUT(server.clients(), 0, 10000);
    }
}

void TestNotices::floodNeverBuriesTheNewest()
{
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/")), false);
    QVERIFY(program.start());
    QVERIFY(pageConnected(server));
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 10000));
    const quint32 main = m_x.windowsOf(program.pid(), MainCaption).value(0).id;
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), main, 10000);
    runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
    QTRY_VERIFY_WITH_TIMEOUT(!m_x.isViewable(main), 10000);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int cells = (area.width() / 250) * (area.height() / 150);

    // 2,000 distinct notices of the 15-second kind as fast as the page can log them, 1,000 identical
    // ones, then the newest.
    QCOMPARE(server.flood(notice(0, QStringLiteral("Yoğun"), QStringLiteral("bildirim {n}"), false), 2000), 200);
    QCOMPARE(server.flood(notice(0, QStringLiteral("Aynı"), QStringLiteral("hep aynı"), false), 1000), 200);
    QCOMPARE(server.console(notice(0, QStringLiteral("Son"), QStringLiteral("en yeni"), false)), 200);
    QElapsedTimer sincePush;
    sincePush.start();

    // The newest comes on screen while the flood's pop-ups are still up, in the cell of the oldest of them;
    // the identical ones give one pop-up, and one more pop-up tells how many the screen could not hold.
    const QString newest = QStringLiteral("Son - en yeni");
    const QString same = QStringLiteral("Aynı - hep aynı");
    const QRegularExpression summaryName(
        QStringLiteral("^Velmora Alarm - (\\d+) bildirim daha — Son bildirimler'e bakın$"));
    int mostPopups = 0, mostSame = 0, floodUp = 0, summaries = 0;
    const bool shown = QTest::qWaitFor(
        [&] {
            const QList<XWindow> windows = m_x.windowsOf(program.pid());
            const auto named = [&](const QString &name) {
                return int(
                    std::count_if(windows.cbegin(), windows.cend(), [&](const XWindow &w) { return w.name == name; }));
            };
            mostPopups = std::max(mostPopups, int(windows.size()) - named(MainCaption));
            mostSame = std::max(mostSame, named(same));
            floodUp = int(std::count_if(windows.cbegin(), windows.cend(), [](const XWindow &w) {
                return w.name.startsWith(QStringLiteral("Yoğun - bildirim "));
            }));
            summaries = int(std::count_if(windows.cbegin(), windows.cend(),
                                          [&](const XWindow &w) { return summaryName.match(w.name).hasMatch(); }));
            return named(newest) > 0;
        },
        16600);
    QVERIFY2(shown, qPrintable(QStringLiteral("not on screen after %1 ms").arg(sincePush.elapsed())));
    QVERIFY2(floodUp >= cells - 3, qPrintable(QString::number(floodUp)));
    QCOMPARE(summaries, 1);
    QCOMPARE(m_x.windowsOf(program.pid(), same).size(), 1);
    QCOMPARE(mostSame, 1);
    QVERIFY2(mostPopups <= cells, qPrintable(QString::number(mostPopups)));

    // Once the queue has drained, a pop-up says how many notices the full queue pushed out.
    const QRegularExpression reportName(QStringLiteral("^Velmora Alarm - (\\d+) bildirim gösterilemedi$"));
    int dropped = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const XWindow &w : m_x.windowsOf(program.pid()))
                if (const QRegularExpressionMatch m = reportName.match(w.name); m.hasMatch())
                    dropped = m.captured(1).toInt();
            return dropped > 0;
        }(),
        40000);
    QVERIFY2(dropped > 1000 && dropped <= 2002 - cells, qPrintable(QString::number(dropped)));
    // The identical ones never came back as a second pop-up.
    QVERIFY(m_x.windowsOf(program.pid(), same).size() <= 1);

    // With the screen and the queue full again, SIGTERM still ends the program with 0.
    QCOMPARE(server.flood(notice(0, QStringLiteral("Yine"), QStringLiteral("bildirim {n}"), false), 500), 200);
    QTRY_VERIFY_WITH_TIMEOUT(program.countInStderr(QStringLiteral("console: {\"ntype\":0,\"ntitle\":\"Yine\"")) == 500,
                             20000);
    program.signal(SIGTERM);
    QVERIFY(program.process().waitForFinished(15000));
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
}

void TestNotices::sigtermEndsInOrder()
{
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/")), false);
    // Whatever the environment and the command line ask for, no debugging port opens.
    const int port = freePort();
    QProcessEnvironment env = program.process().processEnvironment();
    env.insert(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"), QString::number(port));
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--remote-debugging-port=%1").arg(port));
    program.process().setProcessEnvironment(env);
    program.process().setArguments({QStringLiteral("--remote-debugging-port=%1").arg(port)});
    QVERIFY(program.start());
    QVERIFY(pageConnected(server));
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, quint16(port));
    QVERIFY(!probe.waitForConnected(2000));

    QCOMPARE(server.console(notice(1, QStringLiteral("Uzun"), QStringLiteral("beş dakika"), false)), 200);
    const QString name = QStringLiteral("Uzun - beş dakika");
    QTRY_VERIFY_WITH_TIMEOUT(m_x.windowsOf(program.pid(), name).value(0).geometry.height() == 152, 10000);
    const QList<qint64> helpers = program.children();
    QVERIFY(!helpers.isEmpty());

    program.signal(SIGTERM);
    // The pop-up shrinks away while the program is still there, then the program ends with 0.
    QTRY_VERIFY_WITH_TIMEOUT(m_x.windowsOf(program.pid(), name).value(0).geometry.height() < 120, 5000);
    QVERIFY(program.process().state() == QProcess::Running);
    QVERIFY(program.process().waitForFinished(15000));
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
    for (qint64 pid : helpers)
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 10000);
}

void TestNotices::liveStreamComesBackAfterAFault_data()
{
    QTest::addColumn<QString>("fault"); // the query of /api/stream-fault
    QTest::newRow("one 500") << QStringLiteral("status=500&count=1");
    QTest::newRow("a 10 s outage") << QStringLiteral("status=503&seconds=10");
}

void TestNotices::liveStreamComesBackAfterAFault()
{
    QFETCH(QString, fault);
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/")), false);
    QVERIFY(program.start());
    QVERIFY(pageConnected(server));
    QCOMPARE(server.post(QStringLiteral("/api/stream-fault?") + fault, {}), 200);
    QTRY_COMPARE_WITH_TIMEOUT(server.clients(), 0, 10000);
    // The page's stream comes back by itself, and a notice pushed then shows.
    QVERIFY(pageConnected(server));
    QCOMPARE(server.console(QStringLiteral(R"({"ntype":1,"ntitle":"Akış","nmsg":"Ece: geri geldi"})")), 200);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), QStringLiteral("Akış - Ece: geri geldi")).size(), 1, 10000);
}

QTEST_MAIN(TestNotices)
#include "tst_notices.moc"
