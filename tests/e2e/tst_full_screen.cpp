// Full screen as a user meets it in the real program: a page goes full screen, Esc pressed on the
// keyboard leaves it, also when the page takes Esc for itself, and the window comes back as it was.
#include "ProgramHarness.h"
#include "gui/WebEngineTest.h"

using namespace e2e;

namespace {

void key(const QString &keys)
{
    runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

void clickAt(const QPoint &p)
{
    runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                                        QStringLiteral("click"), QStringLiteral("1")});
}

// One button over the whole page asks for full screen; the page logs each change of it, and each Esc
// that reaches it. takesEsc: the page keeps Esc for itself, as players and a page's own dialogs do.
QByteArray fullScreenPage(bool takesEsc)
{
    return QByteArrayLiteral(
               "<!doctype html><html><head><meta charset=utf-8></head><body style='margin:0'>"
               "<button style='width:100vw;height:100vh' onclick='document.documentElement.requestFullscreen()'>"
               "tam ekran</button><script>"
               "document.addEventListener('fullscreenchange', () => console.log('velmora-test full ' +"
               " (document.fullscreenElement ? 'on' : 'off')));"
               "document.addEventListener('keydown', (e) => { if (e.key !== 'Escape') return;"
               " console.log('velmora-test esc');") +
           (takesEsc ? QByteArrayLiteral(" e.preventDefault(); e.stopPropagation();") : QByteArray()) +
           QByteArrayLiteral(" }, true);</script></body></html>");
}

} // namespace

class TestFullScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_x.ok()); }
    void escLeavesFullScreen_data();
    void escLeavesFullScreen();

private:
    X11 m_x;
};

void TestFullScreen::escLeavesFullScreen_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("takesEsc");
    QTest::addRow("maximised window") << true << false;
    QTest::addRow("maximised window, page takes Esc") << true << true;
    QTest::addRow("normal window") << false << false;
}

void TestFullScreen::escLeavesFullScreen()
{
    QFETCH(bool, maximized);
    QFETCH(bool, takesEsc);
    TestPageServer server;
    server.pages["/"] = fullScreenPage(takesEsc);
    Program program(server.url("/"), false);
    QVERIFY(program.start());
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 20000));
    const quint32 window = m_x.windowsOf(program.pid(), MainCaption).value(0).id;
    QTRY_VERIFY_WITH_TIMEOUT(m_x.isMaximized(window), 10000);
    if (!maximized) {
        m_x.setMaximized(window, false);
        QTRY_VERIFY_WITH_TIMEOUT(!m_x.isMaximized(window), 10000);
    }
    // The window as the window manager placed it, once it has settled.
    QRect before;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QRect now = m_x.frameGeometry(window);
            const bool settled = now == before && now.isValid();
            before = now;
            return settled;
        }(),
        10000);
    QTRY_VERIFY_WITH_TIMEOUT(server.requested.contains("/"), 20000);

    // The click needs a page that has painted; until then it is clicked again.
    const QPoint middle = m_x.frameGeometry(window).center();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (program.countInStderr(QStringLiteral("velmora-test full on")) > 0) return true;
            clickAt(middle);
            return QTest::qWaitFor([&] { return program.countInStderr(QStringLiteral("velmora-test full on")) > 0; },
                                   1000);
        }(),
        30000);
    QTRY_VERIFY_WITH_TIMEOUT(m_x.states(window).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), window, 10000);

    key(QStringLiteral("Escape"));
    QTRY_COMPARE_WITH_TIMEOUT(program.countInStderr(QStringLiteral("velmora-test full off")), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_x.states(window).contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")), 10000);
    // Esc belongs to the browser while the page is full screen, as in Chrome: the page never sees it.
    QCOMPARE(program.countInStderr(QStringLiteral("velmora-test esc")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.isMaximized(window), maximized, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.frameGeometry(window), before, 10000);

    // Out of full screen, Esc is the page's again.
    key(QStringLiteral("Escape"));
    QTRY_COMPARE_WITH_TIMEOUT(program.countInStderr(QStringLiteral("velmora-test esc")), 1, 10000);
}

QTEST_MAIN(TestFullScreen)
#include "tst_full_screen.moc"
