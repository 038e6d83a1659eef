#include "app/ShutdownController.h"

#include <QStringList>
#include <QTest>

using app::ShutdownController;

namespace {

// Records what the controller asks for; children and pop-ups go when the test says so.
class FakeHost : public app::ShutdownHost {
public:
    int children = 0;
    int notifications = 0;
    bool hasBrowser = true;
    QStringList log;

    int childWindowCount() const override { return children; }
    void closeChildWindows() override { log << QStringLiteral("closeChildren"); }
    void closeDevToolsPanel() override { log << QStringLiteral("closeDevTools"); }
    bool closeBrowsers() override
    {
        log << QStringLiteral("closeBrowsers");
        return hasBrowser;
    }
    void hideWindow() override { log << QStringLiteral("hide"); }
    int notificationCount() const override { return notifications; }
    void clearNotificationQueue() override { log << QStringLiteral("clearQueue"); }
    void quit() override { log << QStringLiteral("quit"); }
};

QStringList steps(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class TestShutdown : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closingWhileRunningOnlyHides();
    void childWindowsCloseFirst();
    void withoutBrowserOrChildren_data();
    void withoutBrowserOrChildren();
    void waitsForShrinkingNotifications();
    void laterReportsDoNothing();
    void restartRuns_data();
    void restartRuns();
};

void TestShutdown::closingWhileRunningOnlyHides()
{
    FakeHost host;
    ShutdownController shutdown(&host);
    QVERIFY(shutdown.windowCloseRequested());
    QVERIFY(host.log.isEmpty());
    shutdown.browsersClosed();
    shutdown.childWindowGone();
    shutdown.notificationCountChanged();
    QCoreApplication::processEvents();
    QCOMPARE(shutdown.phase(), ShutdownController::Phase::Running);
    QVERIFY(host.log.isEmpty());
    QVERIFY(!shutdown.exitRequested());
}

void TestShutdown::childWindowsCloseFirst()
{
    FakeHost host;
    host.children = 2;
    ShutdownController shutdown(&host);
    shutdown.requestExit();
    QVERIFY(shutdown.exitRequested());
    QCOMPARE(shutdown.phase(), ShutdownController::Phase::ClosingChildren);
    QVERIFY(!shutdown.closingBrowsers());
    QVERIFY(host.log.isEmpty()); // from the event loop, not inside the request
    QCoreApplication::processEvents();
    QCOMPARE(host.log, steps("hide closeChildren"));

    // A close of the window meanwhile (the window manager, the session) changes nothing.
    QVERIFY(!shutdown.windowCloseRequested());
    host.children = 1;
    shutdown.childWindowGone();
    QCoreApplication::processEvents();
    QCOMPARE(host.log, steps("hide closeChildren hide closeChildren hide closeChildren"));
    QVERIFY(!shutdown.closingBrowsers());

    host.children = 0;
    shutdown.childWindowGone();
    QCoreApplication::processEvents();
    QCOMPARE(shutdown.phase(), ShutdownController::Phase::ClosingBrowsers);
    QCOMPARE(host.log.mid(6), steps("hide closeDevTools closeBrowsers"));
    shutdown.browsersClosed();
    QCOMPARE(host.log.mid(9), steps("clearQueue hide quit"));
    QCOMPARE(shutdown.phase(), ShutdownController::Phase::Finished);
}

void TestShutdown::withoutBrowserOrChildren_data()
{
    QTest::addColumn<bool>("hasBrowser");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("browser") << true << steps("hide closeDevTools closeBrowsers clearQueue hide quit");
    // The window was never shown: nothing waits for a browser that does not exist.
    QTest::newRow("no browser yet") << false << steps("hide closeDevTools closeBrowsers clearQueue hide quit");
}

void TestShutdown::withoutBrowserOrChildren()
{
    QFETCH(bool, hasBrowser);
    QFETCH(QStringList, expected);
    FakeHost host;
    host.hasBrowser = hasBrowser;
    ShutdownController shutdown(&host);
    shutdown.requestExit();
    shutdown.requestExit(); // the session ends while "Kapat" is under way: once only
    QCoreApplication::processEvents();
    if (hasBrowser) {
        QCOMPARE(shutdown.phase(), ShutdownController::Phase::ClosingBrowsers);
        shutdown.browsersClosed();
    }
    QCOMPARE(host.log, expected);
    QCOMPARE(shutdown.phase(), ShutdownController::Phase::Finished);
}

void TestShutdown::waitsForShrinkingNotifications()
{
    FakeHost host;
    host.notifications = 2;
    ShutdownController shutdown(&host);
    shutdown.requestExit();
    QCoreApplication::processEvents();
    shutdown.browsersClosed();
    QCOMPARE(shutdown.phase(), ShutdownController::Phase::WaitingForNotifications);
    QVERIFY(!host.log.contains(QStringLiteral("quit")));
    host.notifications = 1;
    shutdown.notificationCountChanged();
    QVERIFY(!host.log.contains(QStringLiteral("quit")));
    host.notifications = 0;
    shutdown.notificationCountChanged();
    QCOMPARE(host.log.count(QStringLiteral("quit")), 1);
}

void TestShutdown::laterReportsDoNothing()
{
    FakeHost host;
    ShutdownController shutdown(&host);
    shutdown.requestExit();
    QCoreApplication::processEvents();
    shutdown.browsersClosed();
    const QStringList done = host.log;
    QCOMPARE(done.count(QStringLiteral("quit")), 1);
    shutdown.browsersClosed();
    shutdown.notificationCountChanged();
    shutdown.childWindowGone();
    QVERIFY(!shutdown.windowCloseRequested());
    QCoreApplication::processEvents();
    QCOMPARE(host.log, done);
}

void TestShutdown::restartRuns_data()
{
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<bool>("restarts");
    QTest::newRow("restart alone") << steps("restart") << true;
    QTest::newRow("restart asked twice") << steps("restart restart") << true;
    // "Kapat" or the session's end while the restart's shutdown runs: the program only ends.
    QTest::newRow("exit during restart") << steps("restart exit") << false;
    // A restart asked while the program is ending already is no restart.
    QTest::newRow("restart during exit") << steps("exit restart") << false;
}

void TestShutdown::restartRuns()
{
    QFETCH(QStringList, requests);
    QFETCH(bool, restarts);
    FakeHost host;
    ShutdownController shutdown(&host);
    for (const QString &r : std::as_const(requests))
        r == QLatin1String("restart") ? shutdown.requestRestart() : shutdown.requestExit();
    QCoreApplication::processEvents();
    shutdown.browsersClosed();
    // The same orderly end either way, once.
    QCOMPARE(host.log, steps("hide closeDevTools closeBrowsers clearQueue hide quit"));
    QCOMPARE(shutdown.restartRequested(), restarts);
}

QTEST_GUILESS_MAIN(TestShutdown)
#include "tst_shutdown.moc"
