// The page's own unread count on the tray's bell, in the real program: navigator.setAppBadge first, else
// a leading "(N)" in the title, else the missed notices; clearAppBadge and a title without the count
// take it away.
#include "ProgramHarness.h"
#include "TrayBell.h"
#include "gui/WebEngineTest.h"

using namespace e2e;
using namespace Qt::Literals::StringLiterals;

namespace {

// The page does what /step says, once per new text, and logs it: "badge N", "clear", "title T", "notice".
const QByteArray badgePage = QByteArrayLiteral(R"(<!doctype html><html><head><meta charset=utf-8>
<title>Gelen kutusu</title></head><body>gelen kutusu<script>
console.log('velmora-test api ' + typeof navigator.setAppBadge + ' ' + typeof navigator.clearAppBadge);
let last = '';
setInterval(async () => {
  const command = await (await fetch('/step?' + Date.now(), {cache: 'no-store'})).text();
  if (command === last) return;
  last = command;
  const verb = command.split(' ')[0], rest = command.slice(verb.length + 1);
  try {
    if (verb === 'badge') await navigator.setAppBadge(Number(rest));
    else if (verb === 'clear') await navigator.clearAppBadge();
    else if (verb === 'title') document.title = rest;
    else if (verb === 'notice') console.log(JSON.stringify({ntype: 0, ntitle: 'Bilgi', nmsg: rest}));
    console.log('velmora-test done ' + command);
  } catch (e) {
    console.log('velmora-test failed ' + command + ' ' + e.name);
  }
}, 100);
</script></body></html>)");

} // namespace

class TestPageBadge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_x.ok()); }
    void pageCountOnTheBell();

private:
    // Has the page do command and waits until it says it did.
    bool step(TestPageServer &server, Program &program, const QString &command)
    {
        server.pages["/step"] = command.toUtf8();
        return QTest::qWaitFor([&] { return program.countInStderr(u"velmora-test done "_s + command + u'\n') == 1; },
                               10000);
    }
    X11 m_x;
};

void TestPageBadge::pageCountOnTheBell()
{
    TestPageServer server;
    server.pages["/"] = badgePage;
    server.pages["/step"] = "";
    Program program(server.url("/"), false, {}, u"B"_s);
    QVERIFY(program.start());
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 20000));
    const quint32 main = m_x.windowsOf(program.pid(), MainCaption).value(0).id;
    QTRY_COMPARE_WITH_TIMEOUT(program.countInStderr(u"velmora-test api function function"_s), 1, 20000);
    XWindow icon;
    QTRY_VERIFY_WITH_TIMEOUT((icon = trayIcon(m_x, program.pid())).id != 0, 10000);
    QImage plain;
    QTRY_VERIFY_WITH_TIMEOUT(!uniform(plain = m_x.image(icon.id)), 10000);
    QCOMPARE(badgeCount(m_x, icon.id, plain), 0);

    QVERIFY(step(server, program, u"badge 3"_s));
    QTRY_COMPARE_WITH_TIMEOUT(badgeCount(m_x, icon.id, plain), 3, 5000);
    // The badge comes before the title's count.
    QVERIFY(step(server, program, u"title (5) Gelen kutusu"_s));
    QVERIFY(step(server, program, u"badge 4"_s));
    QTRY_COMPARE_WITH_TIMEOUT(badgeCount(m_x, icon.id, plain), 4, 5000);
    QVERIFY(step(server, program, u"clear"_s));
    QTRY_COMPARE_WITH_TIMEOUT(badgeCount(m_x, icon.id, plain), 5, 5000);
    QVERIFY(step(server, program, u"title (12) Gelen kutusu"_s));
    QTRY_COMPARE_WITH_TIMEOUT(badgeCount(m_x, icon.id, plain), 10, 5000);
    QVERIFY(step(server, program, u"title Gelen kutusu"_s));
    QTRY_COMPARE_WITH_TIMEOUT(badgeCount(m_x, icon.id, plain), 0, 5000);

    // Without a count of the page's the bell counts the notices missed while the window was in the tray.
    QTRY_COMPARE_WITH_TIMEOUT(m_x.activeWindow(), main, 10000);
    runTool(u"xdotool"_s, {u"key"_s, u"alt+F4"_s});
    QTRY_VERIFY_WITH_TIMEOUT(!m_x.isViewable(main), 10000);
    QVERIFY(step(server, program, u"notice kaçırılan"_s));
    QTRY_COMPARE_WITH_TIMEOUT(badgeCount(m_x, icon.id, plain), 1, 10000);
    QVERIFY(step(server, program, u"badge 2"_s));
    QTRY_COMPARE_WITH_TIMEOUT(badgeCount(m_x, icon.id, plain), 2, 5000);
    QVERIFY(step(server, program, u"badge 0"_s));
    QTRY_COMPARE_WITH_TIMEOUT(badgeCount(m_x, icon.id, plain), 1, 5000);
}

QTEST_MAIN(TestPageBadge)
#include "tst_page_badge.moc"
