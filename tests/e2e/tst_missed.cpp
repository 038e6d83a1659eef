// Nothing is missed: a clicked pop-up tells the page which notice it was, notices shown while the
// window is away are counted on the tray's bell and listed in the tray's menu, and the pages' web
// notifications become pop-ups. The real program against the demo help-desk.
#include "ProgramHarness.h"
#include "TrayBell.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace e2e;

namespace {

void key(const QString &k)
{
    runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), k});
}

void clickAt(const QPoint &p, int button = 1)
{
    runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                                        QStringLiteral("click"), QString::number(button)});
}

} // namespace

class TestMissed : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void clicksCountsAndTheTrayList();
    void webNotificationsBecomePopups();

private:
    static bool pageConnected(DemoServer &server, int clients = 1)
    {
        return QTest::qWaitFor([&] { return server.clients() >= clients; }, 30000);
    }
    // The details of the click events the page received, in order.
    static QList<QJsonObject> clickEvents(Program &program)
    {
        QList<QJsonObject> result;
        static const QRegularExpression line(QStringLiteral("console: velmora-demo notice-click (\\{.*\\})"));
        auto it = line.globalMatch(program.stderrText());
        while (it.hasNext())
            result.append(QJsonDocument::fromJson(it.next().captured(1).toUtf8()).object());
        return result;
    }
    // The tray menu's windows open: the program's only wide windows at the screen's left, apart from
    // the main window.
    int openMenus(qint64 pid)
    {
        int n = 0;
        for (const XWindow &w : m_x.allWindowsOf(pid))
            if (w.geometry.left() < 600 && w.geometry.width() > 64 && w.geometry.width() < 800 && w.name != MainCaption)
                ++n;
        return n;
    }
    void chooseRecent(qint64 pid, const XWindow &icon, int entry)
    {
        // A click that comes while the tray host is still busy with the last one may open nothing.
        for (int attempt = 0; attempt < 3 && openMenus(pid) == 0; ++attempt) {
            clickAt(icon.geometry.center(), 3);
            if (QTest::qWaitFor([&] { return openMenus(pid) > 0; }, 3000)) break;
        }
        QCOMPARE(openMenus(pid), 1);
        // The open menu takes the keys once it holds the keyboard.
        QTRY_VERIFY_WITH_TIMEOUT(m_x.keyboardGrabbed(), 5000);
        key(QStringLiteral("Down"));  // Program Ayarları
        key(QStringLiteral("Down"));  // Son bildirimler
        key(QStringLiteral("Right")); // opens the list on its first entry
        // The list, open, is the menu that takes the keys.
        QTRY_COMPARE_WITH_TIMEOUT(openMenus(pid), 2, 5000);
        for (int i = 1; i < entry; ++i)
            key(QStringLiteral("Down"));
        key(QStringLiteral("Return"));
        QTRY_COMPARE_WITH_TIMEOUT(openMenus(pid), 0, 5000);
    }
    void hide(quint32 window)
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), window, 10000);
        key(QStringLiteral("alt+F4"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_x.isViewable(window), 10000);
    }
    X11 m_x;
};

void TestMissed::initTestCase()
{
    QVERIFY2(m_x.ok(), "needs the X server of the test command");
    QVERIFY(QFile::exists(binDir() + QStringLiteral("/velmora-alarm")));
}

void TestMissed::clicksCountsAndTheTrayList()
{
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/operator/live")), false, {}, QStringLiteral("Q"));
    QVERIFY(program.start());
    QVERIFY(pageConnected(server));
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 10000));
    const quint32 main = m_x.windowsOf(program.pid(), MainCaption).value(0).id;
    QTRY_COMPARE_WITH_TIMEOUT(program.countInStderr(QStringLiteral("console: velmora-demo program 1.02.06")), 1, 10000);
    XWindow icon;
    QTRY_VERIFY_WITH_TIMEOUT((icon = trayIcon(m_x, program.pid())).id != 0, 10000);
    // Drawn: more than the tray host's plain background.
    QImage plain;
    QTRY_VERIFY_WITH_TIMEOUT(!uniform(plain = m_x.image(icon.id)), 10000);
    QCOMPARE(badgeCount(m_x, icon.id, plain), 0);

    // Three notices while the window is in the tray; the first carries a member of the page's own.
    hide(main);
    const QStringList names{QStringLiteral("Ayşe Yılmaz"), QStringLiteral("Gülşen Kılıç"), QStringLiteral("Ömer Ünlü")};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(server.console(QStringLiteral(R"({"ntype":1,"ntitle":"Bildirim %1","nmsg":"%2: soru %1"%3})")
                                    .arg(i + 1)
                                    .arg(names[i], i == 0 ? QStringLiteral(R"(,"konusma":58213)") : QString())),
                 200);
    const auto popupName = [&](int i) { return QStringLiteral("Bildirim %1 - %2: soru %1").arg(i + 1).arg(names[i]); };
    for (int i = 0; i < 3; ++i)
        QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), popupName(i)).size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(badgeCount(m_x, icon.id, plain), 3, 5000);
    QCOMPARE(clickEvents(program).size(), 0);

    // The tray's list, newest first: its second entry is the second notice, its first the third.
    chooseRecent(program.pid(), icon, 2);
    QTRY_VERIFY_WITH_TIMEOUT(m_x.isViewable(main), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), main, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(clickEvents(program).size(), 1, 10000);
    QCOMPARE(clickEvents(program).at(0).value(QStringLiteral("ntitle")).toString(), QStringLiteral("Bildirim 2"));
    QTRY_COMPARE_WITH_TIMEOUT(badgeCount(m_x, icon.id, plain), 0, 5000);
    hide(main);
    chooseRecent(program.pid(), icon, 1);
    QTRY_COMPARE_WITH_TIMEOUT(clickEvents(program).size(), 2, 10000);
    QCOMPARE(clickEvents(program).at(1).value(QStringLiteral("ntitle")).toString(), QStringLiteral("Bildirim 3"));

    // A click on the first pop-up: the window comes forward, and the page gets the notice as it sent it,
    // with the program's identifier.
    hide(main);
    QCOMPARE(server.console(QStringLiteral(R"({"ntype":1,"ntitle":"Bildirim 4","nmsg":"Yeni: x"})")), 200);
    QTRY_COMPARE_WITH_TIMEOUT(badgeCount(m_x, icon.id, plain), 1, 10000);
    const XWindow first = m_x.windowsOf(program.pid(), popupName(0)).value(0);
    QVERIFY(first.id);
    clickAt(first.geometry.center());
    QTRY_VERIFY_WITH_TIMEOUT(m_x.isViewable(main), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), main, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(clickEvents(program).size(), 3, 10000);
    const QJsonObject detail = clickEvents(program).at(2);
    QCOMPARE(detail.value(QStringLiteral("ntype")).toInt(), 1);
    QCOMPARE(detail.value(QStringLiteral("ntitle")).toString(), QStringLiteral("Bildirim 1"));
    QCOMPARE(detail.value(QStringLiteral("nmsg")).toString(), QStringLiteral("Ayşe Yılmaz: soru 1"));
    QCOMPARE(detail.value(QStringLiteral("konusma")).toInt(), 58213);
    QCOMPARE(detail.value(QStringLiteral("noticeId")).toString(), QStringLiteral("(BILDIRIM 1_AYSE YILMAZ: SORU 1)"));
    QTRY_COMPARE_WITH_TIMEOUT(badgeCount(m_x, icon.id, plain), 0, 5000);

    // Once the page has gone to another document, a click on an older notice reaches nobody.
    QCOMPARE(server.post(QStringLiteral("/api/navigate"), "/operator/live"), 200);
    QTRY_COMPARE_WITH_TIMEOUT(program.countInStderr(QStringLiteral("console: velmora-demo program 1.02.06")), 2, 10000);
    QVERIFY(pageConnected(server));
    hide(main);
    const XWindow second = m_x.windowsOf(program.pid(), popupName(1)).value(0);
    QVERIFY(second.id);
    clickAt(second.geometry.center());
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), main, 10000);
    // A notice of the new document, clicked after it, reaches the page: the older one did not, before it.
    hide(main);
    QCOMPARE(server.console(QStringLiteral(R"({"ntype":1,"ntitle":"Bildirim 5","nmsg":"Yeni: y"})")), 200);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), QStringLiteral("Bildirim 5 - Yeni: y")).size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(
        m_x.windowsOf(program.pid(), QStringLiteral("Bildirim 5 - Yeni: y")).value(0).geometry.height() == 152, 5000);
    clickAt(m_x.windowsOf(program.pid(), QStringLiteral("Bildirim 5 - Yeni: y")).value(0).geometry.center());
    QTRY_COMPARE_WITH_TIMEOUT(clickEvents(program).size(), 4, 10000);
    QCOMPARE(clickEvents(program).at(3).value(QStringLiteral("ntitle")).toString(), QStringLiteral("Bildirim 5"));
}

void TestMissed::webNotificationsBecomePopups()
{
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/")), false, {}, QStringLiteral("R"));
    QVERIFY(program.start());
    QVERIFY(pageConnected(server));
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 10000));
    const quint32 main = m_x.windowsOf(program.pid(), MainCaption).value(0).id;
    const auto granted = [&] {
        return program.countInStderr(QStringLiteral("console: velmora-demo webnotify permission granted"));
    };

    QCOMPARE(server.post(QStringLiteral("/api/webnotify"),
                         R"({"title":"Gülşen Kılıç","body":"İade formunu nereden bulurum?","tag":"sohbet-7"})"),
             200);
    const QString shown = QStringLiteral("Gülşen Kılıç - İade formunu nereden bulurum?");
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), shown).size(), 1, 10000);
    QCOMPARE(granted(), 1);
    // The same tag again, with another text: still one pop-up.
    QCOMPARE(server.post(QStringLiteral("/api/webnotify"),
                         R"({"title":"Gülşen Kılıç","body":"Tekrar yazıyorum","tag":"sohbet-7"})"),
             200);
    QTRY_COMPARE_WITH_TIMEOUT(granted(), 2, 10000);
    // The same tag again replaces the pop-up's text.
    const QString replaced = QStringLiteral("Gülşen Kılıç - Tekrar yazıyorum");
    // Another tag after it shows: the repeated one would have shown before.
    QCOMPARE(
        server.post(QStringLiteral("/api/webnotify"), R"({"title":"Gülşen Kılıç","body":"Sonraki","tag":"sohbet-8"})"),
        200);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), QStringLiteral("Gülşen Kılıç - Sonraki")).size(), 1, 10000);
    QCOMPARE(m_x.windowsOf(program.pid(), replaced).size(), 1);
    QCOMPARE(m_x.windowsOf(program.pid(), shown).size(), 0);

    // A click shows the window and fires the page's click handler.
    hide(main);
    QTRY_VERIFY_WITH_TIMEOUT(m_x.windowsOf(program.pid(), replaced).value(0).geometry.height() == 152, 5000);
    clickAt(m_x.windowsOf(program.pid(), replaced).value(0).geometry.center());
    QTRY_VERIFY_WITH_TIMEOUT(m_x.isViewable(main), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), main, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(program.countInStderr(QStringLiteral("console: velmora-demo webnotify click sohbet-7")),
                              1, 10000);

    // The page's close() takes its pop-up away long before its display time is over.
    QCOMPARE(server.post(QStringLiteral("/api/webnotify"),
                         R"({"title":"Kısa","body":"kapanacak","tag":"kisa","closeAfterMs":1500})"),
             200);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), QStringLiteral("Kısa - kapanacak")).size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), QStringLiteral("Kısa - kapanacak")).size(), 0, 6000);

    // Another origin (the same server under another host name) is refused, and shows nothing.
    QCOMPARE(server.post(QStringLiteral("/api/navigate?host=localhost"), "/"), 200);
    QTRY_COMPARE_WITH_TIMEOUT(program.countInStderr(QStringLiteral("console: velmora-demo program 1.02.06")), 2, 15000);
    QVERIFY(pageConnected(server));
    // The new page's push may connect a moment after it has loaded: ask until it has answered.
    const auto denied = [&] {
        return program.countInStderr(QStringLiteral("console: velmora-demo webnotify permission denied"));
    };
    for (int attempt = 0; attempt < 20 && denied() == 0; ++attempt) {
        QCOMPARE(server.post(QStringLiteral("/api/webnotify"), R"({"title":"Yabancı","body":"köken","tag":"x"})"), 200);
        if (QTest::qWaitFor([&] { return denied() > 0; }, 1000)) break;
    }
    QVERIFY(denied() >= 1);
    // A console line of the page after it reaches the program: the refused notification would have shown
    // before. The line is a notice of another site than the home address's, and shows nothing either.
    QCOMPARE(server.console(QStringLiteral(R"({"ntype":0,"ntitle":"Sonra","nmsg":"konsol"})")), 200);
    QTRY_COMPARE_WITH_TIMEOUT(program.countInStderr(QStringLiteral(R"(console: {"ntype":0,"ntitle":"Sonra")")), 1,
                              10000);
    QCOMPARE(m_x.windowsOf(program.pid(), QStringLiteral("Yabancı - köken")).size(), 0);
    QCOMPARE(m_x.windowsOf(program.pid(), QStringLiteral("Sonra - konsol")).size(), 0);
}

QTEST_MAIN(TestMissed)
#include "tst_missed.moc"
