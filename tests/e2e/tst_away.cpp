// Nobody at the desk, for real: a pop-up that waits while there is no input and leaves once input
// comes, with a report of what came; a customer notice that rings again (heard on the sound sink's
// monitor) while the hidden window demands attention; the history of notices across an ordered end
// and a new start, with its handled marks, and a damaged history set aside.
#include "ProgramHarness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <xcb/screensaver.h>

#include <sys/stat.h>

using namespace e2e;
using namespace Qt::StringLiterals;

namespace {

void key(const QString &k)
{
    runTool(u"xdotool"_s, {u"key"_s, k});
}

void appendSettings(Program &program, const QByteArray &lines)
{
    QFile file(program.dir() + u"/settings.dat"_s);
    QVERIFY(file.open(QIODevice::Append));
    file.write(lines);
}

QJsonArray historyNotices(const QString &dir)
{
    QFile file(dir + u"/history.json"_s);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(u"notices"_s).toArray();
}

} // namespace

class TestAway : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void popupWaitsWithoutInput();
    void customerNoticeRingsAgainAndDemandsAttention();
    void historyAcrossAnOrderedEndAndANewStart();

private:
    static bool pageConnected(DemoServer &server)
    {
        return QTest::qWaitFor([&] { return server.clients() >= 1; }, 30000);
    }
    // The X server's idle time, as the screen-saver extension tells it.
    qint64 idleMs()
    {
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_screensaver_query_info_reply_t *info =
            xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, screen->root), nullptr);
        const qint64 idle = info ? qint64(info->ms_since_user_input) : -1;
        free(info);
        xcb_disconnect(c);
        return idle;
    }
    void hide(quint32 window)
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), window, 10000);
        key(u"alt+F4"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!m_x.isViewable(window), 10000);
    }
    X11 m_x;
};

void TestAway::initTestCase()
{
    QVERIFY2(m_x.ok(), "needs the X server of the test command");
    QVERIFY(QFile::exists(binDir() + u"/velmora-alarm"_s));
    QVERIFY2(idleMs() >= 0, "needs the X server's screen-saver extension");
}

void TestAway::popupWaitsWithoutInput()
{
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(u"/"_s), false);
    appendSettings(program, "BILDIRIM_BOSTA_SN=2\r\nBILDIRIM_TEKRAR_SN=0\r\n");
    QVERIFY(program.start());
    QVERIFY(pageConnected(server));
    QTRY_COMPARE_WITH_TIMEOUT(program.countInStderr(u"console: velmora-demo program 1.02.06"_s), 1, 10000);

    // Nobody has touched anything for longer than the set time: away.
    QVERIFY(QTest::qWaitFor([&] { return idleMs() >= 3500; }, 15000));
    QCOMPARE(server.console(uR"({"ntype":0,"ntitle":"Bekleyen","nmsg":"on beş saniyelik"})"_s), 200);
    const QString name = u"Bekleyen - on beş saniyelik"_s;
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), name).size(), 1, 10000);
    // Twice its display time without input: still up.
    QVERIFY(!QTest::qWaitFor([&] { return m_x.windowsOf(program.pid(), name).isEmpty(); }, 30000));
    QVERIFY(idleMs() >= 30000);

    // Input: the report of what came, and the pop-up counts its time again and leaves. The operator stays
    // (the mouse moves on, within the 2 seconds that count as away here).
    const QRect area = m_x.workArea();
    int step = 0;
    const auto move = [&] {
        ++step;
        runTool(u"xdotool"_s,
                {u"mousemove"_s, QString::number(area.center().x() + step % 2), QString::number(area.center().y())});
    };
    move();
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), u"Velmora Alarm - Siz yokken 1 bildirim geldi"_s).size(), 1,
                              5000);
    for (int i = 0; i < 40 && !m_x.windowsOf(program.pid(), name).isEmpty(); ++i) {
        move();
        if (QTest::qWaitFor([&] { return m_x.windowsOf(program.pid(), name).isEmpty(); }, 1000)) break;
    }
    QCOMPARE(m_x.windowsOf(program.pid(), name).size(), 0);
}

void TestAway::customerNoticeRingsAgainAndDemandsAttention()
{
    SoundSink sink;
    QVERIFY(sink.ok());
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(u"/"_s), true, sink.name(), u"Y"_s);
    appendSettings(program, "BILDIRIM_BOSTA_SN=0\r\nBILDIRIM_TEKRAR_SN=3\r\n");
    QVERIFY(program.start());
    QVERIFY(pageConnected(server));
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 10000));
    const quint32 main = m_x.windowsOf(program.pid(), MainCaption).value(0).id;
    hide(main);
    QVERIFY(!m_x.states(main).contains(u"_NET_WM_STATE_DEMANDS_ATTENTION"_s));

    sink.startRecording();
    QCOMPARE(server.console(uR"({"ntype":2,"ntitle":"Yeni Mesaj","nmsg":"Ayşe Yılmaz: Merhaba","nsound":true})"_s),
             200);
    // It rings as it comes ...
    QTRY_VERIFY_WITH_TIMEOUT(sink.loudSince(0) > 1000, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_x.states(main).contains(u"_NET_WM_STATE_DEMANDS_ATTENTION"_s), 5000);
    // ... falls quiet for half a second, and rings again, unclicked.
    QTRY_VERIFY_WITH_TIMEOUT(sink.samples() > sink.lastLoud() + 22050, 10000);
    const qsizetype quietFrom = sink.samples();
    QTRY_VERIFY_WITH_TIMEOUT(sink.loudSince(quietFrom) > 1000, 10000);
    sink.stopRecording();

    // The window comes forward: it asks no more.
    key(u"ctrl+alt+y"_s);
    QTRY_VERIFY_WITH_TIMEOUT(m_x.isViewable(main), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_x.states(main).contains(u"_NET_WM_STATE_DEMANDS_ATTENTION"_s), 10000);
}

void TestAway::historyAcrossAnOrderedEndAndANewStart()
{
    DemoServer server;
    QVERIFY(server.ok());
    auto first = std::make_unique<Program>(server.url(u"/"_s), false);
    const QString dir = first->dir();
    appendSettings(*first, "BILDIRIM_BOSTA_SN=0\r\n");
    // A damaged history is set aside and a new one started; settings.dat stays as it is.
    {
        QFile damaged(dir + u"/history.json"_s);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("{\"version\":1,\"notices\":[{\"ti");
    }
    QFile settingsFile(dir + u"/settings.dat"_s);
    QVERIFY(settingsFile.open(QIODevice::ReadOnly));
    const QByteArray settingsBefore = settingsFile.readAll();
    settingsFile.close();

    QVERIFY(first->start());
    QVERIFY(pageConnected(server));
    QVERIFY(m_x.waitForOneWindow(first->pid(), MainCaption, 10000));
    QTRY_COMPARE_WITH_TIMEOUT(QDir(dir).entryList({u"history.json.damaged-*"_s}).size(), 1, 10000);

    QCOMPARE(server.console(uR"({"ntype":1,"ntitle":"Tıklanan","nmsg":"açıldı"})"_s), 200);
    QCOMPARE(server.console(uR"({"ntype":1,"ntitle":"Bekleyen","nmsg":"açılmadı"})"_s), 200);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(first->pid(), u"Bekleyen - açılmadı"_s).size(), 1, 10000);
    const QString clicked = u"Tıklanan - açıldı"_s;
    QTRY_VERIFY_WITH_TIMEOUT(m_x.windowsOf(first->pid(), clicked).value(0).geometry.height() == 152, 10000);
    const QPoint at = m_x.windowsOf(first->pid(), clicked).value(0).geometry.center();
    runTool(u"xdotool"_s, {u"mousemove"_s, QString::number(at.x()), QString::number(at.y()), u"click"_s, u"1"_s});
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(first->pid(), clicked).size(), 0, 10000);

    first->signal(SIGTERM);
    QVERIFY(first->process().waitForFinished(30000));
    QCOMPARE(first->process().exitCode(), 0);

    // On disk: the user's only, newest unhandled first, the clicked one marked.
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(dir + u"/history.json"_s).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QJsonArray notices = historyNotices(dir);
    QCOMPARE(notices.size(), 2);
    QCOMPARE(notices.at(0).toObject().value(u"title"_s).toString(), u"Bekleyen"_s);
    QCOMPARE(notices.at(0).toObject().value(u"handled"_s).toBool(), false);
    QCOMPARE(notices.at(1).toObject().value(u"title"_s).toString(), u"Tıklanan"_s);
    QCOMPARE(notices.at(1).toObject().value(u"handled"_s).toBool(), true);
    QVERIFY(settingsFile.open(QIODevice::ReadOnly));
    QCOMPARE(settingsFile.readAll(), settingsBefore);
    settingsFile.close();

    // A new start keeps what was there and adds to it.
    Program second(server.url(u"/"_s), false, {}, {}, dir);
    QVERIFY(second.start());
    QVERIFY(pageConnected(server));
    QCOMPARE(server.console(uR"({"ntype":1,"ntitle":"Yeni","nmsg":"sonraki açılışta"})"_s), 200);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(second.pid(), u"Yeni - sonraki açılışta"_s).size(), 1, 10000);
    second.signal(SIGTERM);
    QVERIFY(second.process().waitForFinished(30000));
    notices = historyNotices(dir);
    QCOMPARE(notices.size(), 3);
    QCOMPARE(notices.at(0).toObject().value(u"title"_s).toString(), u"Yeni"_s);
    QCOMPARE(notices.at(1).toObject().value(u"title"_s).toString(), u"Bekleyen"_s);
    QCOMPARE(notices.at(2).toObject().value(u"handled"_s).toBool(), true);
    QCOMPARE(QDir(dir).entryList({u"history.json.damaged-*"_s}).size(), 1);
}

QTEST_MAIN(TestAway)
#include "tst_away.moc"
