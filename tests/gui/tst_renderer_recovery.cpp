// A page whose renderer process dies loads again by itself, with the scripts the program gives its
// pages, and tells of it; a page that never showed a document is left alone.
#include "WebEngineTest.h"
#include "browser/BrowserPage.h"
#include "browser/ProgramScripts.h"
#include "navigation/RendererRecovery.h"

#include <QSignalSpy>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <csignal>

using navigation::RendererRecovery;

namespace {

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

private:
    TestPageServer m_server;
    QWebEngineProfile *m_profile = nullptr;
};

void TestRendererRecovery::initTestCase()
{
    m_server.pages["/"] = "<html><head><title>Sayfa</title></head><body>recovery</body></html>";
    m_profile = new QWebEngineProfile(this);
    QWebEngineScript marker;
    marker.setName(QStringLiteral("marker"));
    marker.setInjectionPoint(QWebEngineScript::DocumentCreation);
    marker.setWorldId(QWebEngineScript::MainWorld);
    marker.setSourceCode(QStringLiteral("window.programMarker = 'velmora';"));
    browser::ProgramScripts::of(m_profile)->add(marker);
}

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
    QVERIFY(blank.url().isEmpty());
}

void TestRendererRecovery::nothingHappensWhileClosing()
{
    browser::BrowserPage page(m_profile);
    bool closing = false;
    RendererRecovery recovery({[&closing] { return closing; }, {}});
    recovery.watch(&page, RendererRecovery::Role::MainPage);
    QSignalSpy lost(&recovery, &RendererRecovery::rendererLost);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(m_server.url("/"));
    QVERIFY(loaded.wait(20000));
    QTRY_VERIFY_WITH_TIMEOUT(page.renderProcessPid() > 0, 10000);
    closing = true;
    QSignalSpy terminated(&page, &browser::BrowserPage::rendererTerminated);
    ::kill(pid_t(page.renderProcessPid()), SIGKILL);
    QVERIFY(terminated.wait(10000));
    // The program is ending: the page stays down and nothing is scheduled.
    QCOMPARE(lost.size(), 0);
    QCOMPARE(page.renderProcessPid(), 0);
}

VELMORA_WEBENGINE_TEST_MAIN(TestRendererRecovery)
#include "tst_renderer_recovery.moc"
