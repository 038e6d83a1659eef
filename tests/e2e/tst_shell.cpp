// The shell as a user meets it: the hot key, the settings dialog, the tray icon and its menu, the
// caption and the caption buttons, and one instance per user.
#include "ProgramHarness.h"

using namespace e2e;

namespace {

void key(const QString &keys)
{
    runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

void clickAt(const QPoint &p, int button = 1, int repeat = 1)
{
    runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                                        QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(repeat),
                                        QStringLiteral("--delay"), QStringLiteral("80"), QString::number(button)});
}

} // namespace

class TestShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_x.ok()); }
    void hotKeyAndSettingsDialog();
    void trayIconAndExit();
    void exitWhilePageHangs();
    void captionAndCaptionButtons();

private:
    // Opens the tray icon's menu; it takes the keys once it holds the keyboard.
    void openMenu(const XWindow &icon)
    {
        // A click that comes while the tray host is still busy with the last one may open nothing.
        for (int attempt = 0; attempt < 3 && !m_x.keyboardGrabbed(); ++attempt) {
            clickAt(icon.geometry.center(), 3);
            if (QTest::qWaitFor([&] { return m_x.keyboardGrabbed(); }, 3000)) break;
        }
        QVERIFY(m_x.keyboardGrabbed());
    }
    void hide(quint32 window)
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), window, 10000);
        key(QStringLiteral("alt+F4"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_x.isViewable(window), 10000);
    }
    X11 m_x;
};

void TestShell::hotKeyAndSettingsDialog()
{
    DemoServer server;
    QVERIFY(server.ok());
    // Letters no other test program uses, so that tests running side by side do not take each other's keys.
    Program program(server.url(QStringLiteral("/")), false, {}, QStringLiteral("k"));
    QVERIFY(program.start());
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 20000));
    const quint32 main = m_x.windowsOf(program.pid(), MainCaption).value(0).id;
    QTRY_VERIFY_WITH_TIMEOUT(!m_x.hotKeyFree('k'), 5000); // a lower-case letter in the file means the letter's key

    hide(main);
    key(QStringLiteral("ctrl+alt+k"));
    QTRY_VERIFY_WITH_TIMEOUT(m_x.isViewable(main), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), main, 10000);

    // The same with Num Lock on.
    const auto numLockOn = [this] { return (m_x.keyState() & XCB_MOD_MASK_2) != 0; };
    const bool numLockWasOn = numLockOn();
    if (!numLockWasOn) key(QStringLiteral("Num_Lock"));
    QTRY_VERIFY(numLockOn());
    hide(main);
    key(QStringLiteral("ctrl+alt+k"));
    QTRY_VERIFY_WITH_TIMEOUT(m_x.isViewable(main), 10000);
    if (!numLockWasOn) key(QStringLiteral("Num_Lock"));

    // The settings dialog: choose J and save.
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), main, 10000);
    key(QStringLiteral("ctrl+comma"));
    // The dialog is named for itself.
    const QString dialogCaption = QStringLiteral("Program Ayarları");
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), dialogCaption).size(), 1, 10000);
    const XWindow dialog = m_x.windowsOf(program.pid(), dialogCaption).value(0);
    QCOMPARE(m_x.windowsOf(program.pid(), MainCaption).size(), 1);
    // 355 x 202 at the default font, more with the monitor choice and larger fonts.
    QVERIFY(dialog.geometry.width() >= 355 && dialog.geometry.height() >= 202);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), dialog.id, 10000);
    // The hot key brings the open dialog to the front.
    key(QStringLiteral("ctrl+alt+k"));
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), dialog.id, 10000);
    // Keys one at a time, once the modifiers of the hot key are up, and the letter is in the dialog
    // before the return.
    QTRY_VERIFY_WITH_TIMEOUT(!m_x.modifierDown(), 5000);
    const QImage beforeLetter = m_x.image(dialog.id);
    key(QStringLiteral("j"));
    QTRY_VERIFY_WITH_TIMEOUT(m_x.image(dialog.id) != beforeLetter, 5000);
    key(QStringLiteral("Return"));
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), dialogCaption).size(), 0, 10000);
    QFile file(program.dir() + QStringLiteral("/settings.dat"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QVERIFY2(saved.contains("PROGRAM_KISAYOL=J\r\n"), saved.constData());
    QVERIFY(saved.startsWith("\xEF\xBB\xBFPROGRAM_ANASAYFA="));
    QVERIFY(!saved.contains("=k"));

    // Ctrl+Alt+J works; Ctrl+Alt+K is free again.
    QTRY_VERIFY_WITH_TIMEOUT(m_x.hotKeyFree('k'), 5000);
    hide(main);
    key(QStringLiteral("ctrl+alt+j"));
    QTRY_VERIFY_WITH_TIMEOUT(m_x.isViewable(main), 10000);

    // A second start brings the first one forward and ends with 0.
    hide(main);
    Program second(server.url(QStringLiteral("/")), false, {}, {}, program.dir());
    QVERIFY(second.start());
    QVERIFY(second.process().waitForFinished(20000));
    QCOMPARE(second.process().exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_x.isViewable(main), 10000);
    QCOMPARE(m_x.windowsOf(program.pid(), MainCaption).size(), 1);
}

void TestShell::trayIconAndExit()
{
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/")), false, {}, QStringLiteral("L"));
    QVERIFY(program.start());
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 20000));
    const quint32 main = m_x.windowsOf(program.pid(), MainCaption).value(0).id;
    // The icon is the program's one small window inside the tray host.
    XWindow icon;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const XWindow &w : m_x.allWindowsOf(program.pid()))
                if (w.geometry.width() <= 64 && w.geometry.height() <= 64 && w.geometry.width() > 0) icon = w;
            return icon.id != 0;
        }(),
        10000);

    hide(main);
    // A single click shows the window, as StatusNotifierItem hosts report nothing but single clicks.
    clickAt(icon.geometry.center(), 1, 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_x.isViewable(main), 10000);
    hide(main);
    // The menu, opened over the hidden window, leaves it hidden.
    openMenu(icon);
    QVERIFY(!m_x.isViewable(main));
    key(QStringLiteral("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_x.keyboardGrabbed(), 5000);
    clickAt(icon.geometry.center(), 1, 2);
    QTRY_VERIFY_WITH_TIMEOUT(m_x.isViewable(main), 10000);

    // The menu on the right button; its last item is "Kapat".
    openMenu(icon);
    key(QStringLiteral("Up"));
    key(QStringLiteral("Return"));
    QVERIFY(program.process().waitForFinished(20000));
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
}

void TestShell::exitWhilePageHangs()
{
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/")), false, {}, QStringLiteral("K"));
    // The page stays hung for the whole test: only the close's own deadline can end the program.
    program.setEnvironment(QStringLiteral("VELMORA_TEST_UNRESPONSIVE_MS"), QStringLiteral("600000"));
    QVERIFY(program.start());
    QTRY_COMPARE_WITH_TIMEOUT(server.clients(), 1, 30000);
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 20000));
    XWindow icon;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const XWindow &w : m_x.allWindowsOf(program.pid()))
                if (w.geometry.width() <= 64 && w.geometry.height() <= 64 && w.geometry.width() > 0) icon = w;
            return icon.id != 0;
        }(),
        10000);
    QCOMPARE(server.post(QStringLiteral("/api/hang"), {}), 200);
    // The hung page has left the event stream's server unanswered.
    QCOMPARE(server.console(QStringLiteral("velmora-test after the hang")), 200);

    openMenu(icon);
    key(QStringLiteral("Up"));
    key(QStringLiteral("Return"));
    QVERIFY(program.process().waitForFinished(20000));
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
    QCOMPARE(program.countInStderr(QStringLiteral("console: velmora-test after the hang")), 0);
}

void TestShell::captionAndCaptionButtons()
{
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/title")), false, {}, QStringLiteral("M"));
    QVERIFY(program.start());
    QTRY_COMPARE_WITH_TIMEOUT(server.clients(), 1, 30000);
    // The page retitles itself every second, and says so in its console.
    QTRY_VERIFY_WITH_TIMEOUT(
        program.countInStderr(QStringLiteral("console: velmora-demo title Bekleyen çağrılar (2)")) > 0, 10000);
    QCOMPARE(m_x.windowsOf(program.pid(), MainCaption).size(), 1);
    const XWindow main = m_x.windowsOf(program.pid(), MainCaption).value(0);

    // The pages connected to the demo's event stream. A page left behind stays in the engine's
    // back-forward cache with its stream open until data comes on it: every stream gets a console line
    // first, so that only the page on screen is counted.
    const auto clientsOn = [&](const char *page) {
        server.console(QStringLiteral("velmora-test count"));
        return server.get(QStringLiteral("/api/clients?page=") + QLatin1String(page));
    };
    QCOMPARE(server.post(QStringLiteral("/api/navigate"), "/operator/live"), 200);
    QTRY_COMPARE_WITH_TIMEOUT(clientsOn("live"), QByteArray(R"({"clients": 1})"), 15000);
    // The buttons sit at the window's top right: Ana Sayfa (75), Geri (50), İleri (50).
    const QRect g = main.geometry;
    const int y = g.top() + 14;
    clickAt(QPoint(g.right() - 8 - 50 - 50 - 37, y));
    QTRY_COMPARE_WITH_TIMEOUT(clientsOn("title"), QByteArray(R"({"clients": 1})"), 15000);
    clickAt(QPoint(g.right() - 8 - 50 - 25, y)); // Geri
    QTRY_COMPARE_WITH_TIMEOUT(clientsOn("live"), QByteArray(R"({"clients": 1})"), 15000);
    clickAt(QPoint(g.right() - 8 - 25, y)); // İleri
    QTRY_COMPARE_WITH_TIMEOUT(clientsOn("title"), QByteArray(R"({"clients": 1})"), 15000);
    QCOMPARE(m_x.windowsOf(program.pid(), MainCaption).size(), 1);
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
