// A page whose renderer process dies loads again by itself, with the scripts the program gives its
// pages, and tells of it; a page that never showed a document is left alone. A page that stops answering has its
// renderer ended and comes back the same way; a page that answers (hidden, loading) is never taken for a hung one.
#include "WebEngineTest.h"
#include "browser/BrowserPage.h"
#include "browser/PageLiveness.h"
#include "browser/ProgramScripts.h"
#include "navigation/RendererRecovery.h"

#include <QSignalSpy>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <csignal>

using navigation::RendererRecovery;

namespace {

// The hang limit made short for this test program, before any page exists.
const bool ShortSilence = qputenv("VELMORA_TEST_UNRESPONSIVE_MS", "1500");

// runJavaScript() answers through a callback, so the event loop has to run until the answer is in.
// After ten seconds the text "no answer" comes back instead: it equals none of the expected
// strings, and its toInt() is 0, so a silent page fails the comparison in the caller. No world is
// named, so the script runs in the main world, where the marker script also sets its variable.
QVariant evaluate(QWebEnginePage &page, const QString &script)
{
    QVariant result;
    bool done = false;
    page.runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000)) return QStringLiteral("no answer");
    return result;
}

} // namespace

class TestRendererRecovery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void killedPageLoadsAgainWithItsScripts();
    void nothingHappensWhileClosing();
    void hungPageLoadsAgain();
    void answeringPageIsLeftAlone_data();
    void answeringPageIsLeftAlone();

private:
    TestPageServer m_server;
    // Has the test object as parent and so outlives the pages, which each test makes and destroys
    // within its own function. A profile must not go before its pages.
    QWebEngineProfile *m_profile = nullptr;
};

void TestRendererRecovery::initTestCase()
{
    QVERIFY(ShortSilence);
    // The waits below count on the short limit, so the run stops here if the page code did not
    // take up the variable.
    QCOMPARE(browser::PageLiveness::silenceMs(), 1500);
    m_server.pages["/"] = "<html><head><title>Sayfa</title></head><body>recovery</body></html>";
    // A load of "/never" does not finish, which keeps a page in the loading state for as long as a
    // test needs.
    TestPageServer::Reply never;
    never.mode = TestPageServer::Reply::Hang;
    m_server.replies["/never"] = never;
    m_profile = new QWebEngineProfile(this);
    QWebEngineScript marker;
    marker.setName(QStringLiteral("marker"));
    marker.setInjectionPoint(QWebEngineScript::DocumentCreation);
    marker.setWorldId(QWebEngineScript::MainWorld);
    marker.setSourceCode(QStringLiteral("window.programMarker = 'velmora';"));
    // The marker is given to the profile's scripts, not to one page. Finding it after a reload
    // therefore shows that the new renderer got the program's scripts too.
    browser::ProgramScripts::of(m_profile)->add(marker);
}

// Kills the renderer twice and follows the signals: rendererLost carries the role, the cause and
// the pause in milliseconds, pageRestored the role and the cause. The pause grows from 1000 to
// 5000 between the two deaths. The spies are made before the first kill, so no signal is missed.
void TestRendererRecovery::killedPageLoadsAgainWithItsScripts()
{
    browser::BrowserPage page(m_profile);
    browser::BrowserPage blank(m_profile); // never loads a document
    RendererRecovery recovery({});
    recovery.watch(&page, RendererRecovery::Role::MainPage);
    recovery.watch(&blank, RendererRecovery::Role::Window);
    QSignalSpy lost(&recovery, &RendererRecovery::rendererLost);
    QSignalSpy restored(&recovery, &RendererRecovery::pageRestored);
    QSignalSpy gaveUp(&recovery, &RendererRecovery::unrecoverable);

    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(m_server.url("/"));
    QVERIFY(loaded.wait(20000));
    QCOMPARE(evaluate(page, QStringLiteral("window.programMarker")).toString(), QStringLiteral("velmora"));
    // The process id can still be 0 here, and kill() with 0 would signal the test's own process
    // group. Each kill in these tests waits for a real id first.
    QTRY_VERIFY_WITH_TIMEOUT(page.renderProcessPid() > 0, 10000);

    // The first death of the day: back after the shortest pause, with the program's scripts.
    ::kill(pid_t(page.renderProcessPid()), SIGKILL);
    QVERIFY(lost.wait(10000));
    QCOMPARE(lost.first().at(0).value<RendererRecovery::Role>(), RendererRecovery::Role::MainPage);
    QCOMPARE(lost.first().at(2).toInt(), 1000);
    QVERIFY(restored.wait(20000));
    QCOMPARE(restored.first().at(0).value<RendererRecovery::Role>(), RendererRecovery::Role::MainPage);
    QCOMPARE(page.title(), QStringLiteral("Sayfa"));
    QCOMPARE(evaluate(page, QStringLiteral("window.programMarker")).toString(), QStringLiteral("velmora"));

    // Again soon after: a longer pause.
    QTRY_VERIFY_WITH_TIMEOUT(page.renderProcessPid() > 0, 10000);
    ::kill(pid_t(page.renderProcessPid()), SIGKILL);
    QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 2, 10000);
    QCOMPARE(lost.at(1).at(2).toInt(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(restored.size(), 2, 20000);
    QCOMPARE(evaluate(page, QStringLiteral("window.programMarker")).toString(), QStringLiteral("velmora"));
    QCOMPARE(gaveUp.size(), 0);
    // The blank page was watched all along and must not have been given anything to load.
    QVERIFY(blank.url().isEmpty());
}

void TestRendererRecovery::nothingHappensWhileClosing()
{
    browser::BrowserPage page(m_profile);
    bool closing = false;
    // The first hook is asked whether the program is closing. It holds a reference to the flag, so
    // setting the flag later in the test changes the answer without a new recovery object.
    RendererRecovery recovery({[&closing] { return closing; }, {}});
    recovery.watch(&page, RendererRecovery::Role::MainPage);
    QSignalSpy lost(&recovery, &RendererRecovery::rendererLost);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(m_server.url("/"));
    QVERIFY(loaded.wait(20000));
    QTRY_VERIFY_WITH_TIMEOUT(page.renderProcessPid() > 0, 10000);
    closing = true;
    // With no rendererLost to wait for, the page's own signal tells that the death has been
    // noticed. Checking the empty spy before that would prove nothing.
    QSignalSpy terminated(&page, &browser::BrowserPage::rendererTerminated);
    ::kill(pid_t(page.renderProcessPid()), SIGKILL);
    QVERIFY(terminated.wait(10000));
    // The program is ending: the page stays down and nothing is scheduled.
    QCOMPARE(lost.size(), 0);
    QCOMPARE(page.renderProcessPid(), 0);
}

void TestRendererRecovery::hungPageLoadsAgain()
{
    browser::BrowserPage page(m_profile);
    RendererRecovery recovery({});
    recovery.watch(&page, RendererRecovery::Role::MainPage);
    QSignalSpy lost(&recovery, &RendererRecovery::rendererLost);
    QSignalSpy restored(&recovery, &RendererRecovery::pageRestored);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(m_server.url("/"));
    QVERIFY(loaded.wait(20000));
    QTRY_VERIFY_WITH_TIMEOUT(page.renderProcessPid() > 0, 10000);
    const qint64 hungPid = page.renderProcessPid();

    // The page's own script never returns: nothing but the program's question tells.
    page.runJavaScript(QStringLiteral("setTimeout(() => { for (;;) {} }, 0);"), QWebEngineScript::MainWorld);
    QVERIFY(lost.wait(20000));
    // The cause must be the hang, even though the process was ended from outside as in the kill
    // test.
    QCOMPARE(lost.first().at(1).value<browser::RendererExit>(), browser::RendererExit::Unresponsive);
    QVERIFY(restored.wait(20000));
    QCOMPARE(restored.first().at(1).value<browser::RendererExit>(), browser::RendererExit::Unresponsive);
    QTRY_VERIFY_WITH_TIMEOUT(page.renderProcessPid() > 0, 10000);
    QVERIFY(page.renderProcessPid() != hungPid);
    QCOMPARE(evaluate(page, QStringLiteral("document.title")).toString(), QStringLiteral("Sayfa"));
}

// An empty second path means that no other load follows. The rows cross the two states that could
// look like silence, hidden and loading.
void TestRendererRecovery::answeringPageIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("then");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("shown") << QByteArray("/") << QByteArray() << false;
    QTest::newRow("hidden in the tray") << QByteArray("/") << QByteArray() << true;
    QTest::newRow("first document still loading") << QByteArray("/never") << QByteArray() << false;
    QTest::newRow("between documents") << QByteArray("/") << QByteArray("/never") << false;
    QTest::newRow("hidden between documents") << QByteArray("/") << QByteArray("/never") << true;
}

// No recovery object takes part: the test listens to the page's own rendererTerminated, so a
// wrongly ended renderer shows up directly and is not covered by a reload.
void TestRendererRecovery::answeringPageIsLeftAlone()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, then);
    QFETCH(bool, hidden);

    QWebEngineView view;
    auto *page = new browser::BrowserPage(m_profile, &view);
    view.setPage(page);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy terminated(page, &browser::BrowserPage::rendererTerminated);
    QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
    page->load(m_server.url(first));
    // Only "/" finishes loading; waiting for "/never" would just run into the timeout.
    if (first == "/") QVERIFY(loaded.wait(20000));
    QTRY_VERIFY_WITH_TIMEOUT(page->renderProcessPid() > 0, 10000);
    const qint64 pid = page->renderProcessPid();
    // Hiding comes before the second load, so in the "hidden between documents" row that load
    // starts in a page already out of sight.
    if (hidden) view.hide();
    if (!then.isEmpty()) page->load(m_server.url(then));

    // Four times the limit, in which a page that did not answer would have been ended.
    QVERIFY(!terminated.wait(4 * browser::PageLiveness::silenceMs()));
    // The same process id shows that the renderer was not replaced, and the sum below that it
    // still answers.
    QCOMPARE(page->renderProcessPid(), pid);
    QCOMPARE(evaluate(*page, QStringLiteral("1 + 1")).toInt(), 2);
}

VELMORA_WEBENGINE_TEST_MAIN(TestRendererRecovery)
#include "tst_renderer_recovery.moc"
