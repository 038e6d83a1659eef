/*
 * Scripts a ShutdownController against a fake host that logs the actions it is asked for as words,
 * then compares that word list and the controller's phase with the expected ones. A test sets the
 * host's counts and answers, sends a request, runs the event loop, and then reports what the real
 * windows and browsers would have reported. The loop must run before the log is compared, because
 * an exit request queues its first steps instead of doing them inside the call. Reports such as
 * browsersClosed() act at once, so the checks after them need no loop.
 */
#include "app/ShutdownController.h"

#include <QStringList>
#include <QTest>

using app::ShutdownController;

namespace {

// Records what the controller asks for; children and pop-ups go when the test says so.
class FakeHost : public app::ShutdownHost {
public:
    // Closing children is logged but does not lower this number. A test therefore sets the new
    // count itself before it calls childWindowGone(), and until then the children count as still
    // open.
    int children = 0;
    int notifications = 0;
    // The answer of closeBrowsers(). True means a browsersClosed() report is still to come; false
    // lets the shutdown finish without one.
    bool hasBrowser = true;
    // The answer of askPagesToClose(). True makes the controller wait for pagesMayClose() or
    // pageStays(); false turns the close into an exit straight away.
    bool hasPages = true;
    // One word per action in call order. The two count queries log nothing, so a test does not
    // depend on how often the controller reads them.
    QStringList log;

    bool askPagesToClose() override
    {
        log << QStringLiteral("askPages");
        return hasPages;
    }
    void showWindow() override { log << QStringLiteral("show"); }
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

// Skipping empty parts makes steps("") an empty list instead of a list with one empty word; the
// rows without further events rely on that. steps("hide quit") gives two entries.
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
    void askingPages_data();
    void askingPages();
};

void TestShutdown::closingWhileRunningOnlyHides()
{
    FakeHost host;
    ShutdownController shutdown(&host);
    // True tells the window that its close may go ahead as a mere hide. The host is not involved,
    // so the log stays empty.
    QVERIFY(shutdown.windowCloseRequested());
    QVERIFY(host.log.isEmpty());
    // With no children and no notifications, the conditions for ending are already met here. The
    // reports must still be ignored, because nobody has asked for an exit.
    shutdown.browsersClosed();
    shutdown.childWindowGone();
    shutdown.notificationCountChanged();
    // Runs anything the reports might have queued; without it a wrongly started shutdown would go
    // unnoticed.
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
    // The count goes from 2 to 1 before the report, so the controller must find a child left and
    // stay in the same phase.
    host.children = 1;
    shutdown.childWindowGone();
    QCoreApplication::processEvents();
    // Three rounds of two words: one from the request, and two more after the refused window close
    // and the child's report. These six entries are why the next check starts at index 6.
    QCOMPARE(host.log, steps("hide closeChildren hide closeChildren hide closeChildren"));
    QVERIFY(!shutdown.closingBrowsers());

    host.children = 0;
    shutdown.childWindowGone();
    QCoreApplication::processEvents();
    QCOMPARE(shutdown.phase(), ShutdownController::Phase::ClosingBrowsers);
    // Index 6 skips the three child rounds. The browsers' turn comes only now that the child count
    // is 0.
    QCOMPARE(host.log.mid(6), steps("hide closeDevTools closeBrowsers"));
    shutdown.browsersClosed();
    // Six child entries plus three browser entries put the final steps at index 9. They are logged
    // inside browsersClosed(), without another turn of the loop.
    QCOMPARE(host.log.mid(9), steps("clearQueue hide quit"));
    QCOMPARE(shutdown.phase(), ShutdownController::Phase::Finished);
}

void TestShutdown::withoutBrowserOrChildren_data()
{
    QTest::addColumn<bool>("hasBrowser");
    QTest::addColumn<QStringList>("expected");
    // Both rows expect the same words; they differ in whether the test has to report
    // browsersClosed() to get there.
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
    // With a browser the shutdown must stop in this phase until the report arrives. Without one,
    // closeBrowsers() returned false and the loop above has already carried it through to quit.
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
    // The browsers are gone but two notifications are still up, so quit is held back.
    QCOMPARE(shutdown.phase(), ShutdownController::Phase::WaitingForNotifications);
    QVERIFY(!host.log.contains(QStringLiteral("quit")));
    // Going from 2 to 1 is reported but is not enough; quit comes when the count reaches 0, and
    // exactly once.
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
    // A snapshot of the finished log. The late reports below must leave it unchanged, or quit
    // could be asked for twice.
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
    // Replayed in order with no turn of the event loop in between, so a second request arrives
    // before the first one's steps have run.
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
    // as_const keeps the range loop from detaching the implicitly shared list.
    for (const QString &r : std::as_const(requests))
        r == QLatin1String("restart") ? shutdown.requestRestart() : shutdown.requestExit();
    QCoreApplication::processEvents();
    shutdown.browsersClosed();
    // The same orderly end either way, once.
    QCOMPARE(host.log, steps("hide closeDevTools closeBrowsers clearQueue hide quit"));
    // A restart survives only when no exit was asked for before or after it: "restart restart" is
    // true, "restart exit" and "exit restart" are false.
    QCOMPARE(shutdown.restartRequested(), restarts);
}

// The user's "Kapat" asks the pages first; each row is what happens next (close: "Kapat" again, exit:
// the session's end or SIGTERM, may/stays: the pages' answer, restart, window: the window's close) and
// the phase and the host's log after the event loop ran.
void TestShutdown::askingPages_data()
{
    QTest::addColumn<bool>("hasPages");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<ShutdownController::Phase>("phase");
    QTest::addColumn<QStringList>("log");
    using P = ShutdownController::Phase;
    QTest::newRow("waits for the pages") << true << steps("") << P::AskingPages << steps("askPages");
    QTest::newRow("the pages may go") << true << steps("may") << P::ClosingBrowsers
                                      << steps("askPages hide closeDevTools closeBrowsers");
    QTest::newRow("a page stays") << true << steps("stays") << P::Running << steps("askPages show");
    // The "stays" answer ended the first round of asking, so a new close starts over with a second
    // askPages instead of forcing the exit.
    QTest::newRow("stays, then Kapat asks again")
        << true << steps("stays close") << P::AskingPages << steps("askPages show askPages");
    QTest::newRow("no page to ask") << false << steps("") << P::ClosingBrowsers
                                    << steps("askPages hide closeDevTools closeBrowsers");
    QTest::newRow("the session ends meanwhile")
        << true << steps("exit") << P::ClosingBrowsers << steps("askPages hide closeDevTools closeBrowsers");
    // The exit has already overridden the question, so the late answer must not bring the window
    // back: the log has no "show".
    QTest::newRow("a late stay after the session's end")
        << true << steps("exit stays") << P::ClosingBrowsers << steps("askPages hide closeDevTools closeBrowsers");
    // A second close while the question is open counts as an exit: the pages are not asked again
    // and the browsers close.
    QTest::newRow("Kapat again while asking ends")
        << true << steps("close") << P::ClosingBrowsers << steps("askPages hide closeDevTools closeBrowsers");
    // The restart request is dropped while the pages are being asked. After "stays" the program
    // runs on as if it had never been made.
    QTest::newRow("no restart while asking") << true << steps("restart stays") << P::Running << steps("askPages show");
    QTest::newRow("the window's close only hides") << true << steps("window") << P::AskingPages << steps("askPages");
}

void TestShutdown::askingPages()
{
    QFETCH(bool, hasPages);
    QFETCH(QStringList, events);
    QFETCH(ShutdownController::Phase, phase);
    QFETCH(QStringList, log);
    FakeHost host;
    host.hasPages = hasPages;
    ShutdownController shutdown(&host);
    shutdown.requestClose();
    // Checked before the loop runs: the pages are asked inside requestClose() itself. When there
    // are none, the exit is already decided; otherwise it stays open.
    QCOMPARE(shutdown.exitRequested(), !hasPages);
    for (const QString &e : std::as_const(events)) {
        if (e == QLatin1String("close"))
            shutdown.requestClose();
        else if (e == QLatin1String("exit"))
            shutdown.requestExit();
        else if (e == QLatin1String("may"))
            shutdown.pagesMayClose();
        else if (e == QLatin1String("stays"))
            shutdown.pageStays();
        else if (e == QLatin1String("restart"))
            shutdown.requestRestart();
        else if (e == QLatin1String("window"))
            QVERIFY(shutdown.windowCloseRequested());
    }
    QCoreApplication::processEvents();
    QCOMPARE(shutdown.phase(), phase);
    QCOMPARE(host.log, log);
    // Holds for each row, including the one that asks for a restart while the pages are deciding.
    QVERIFY(!shutdown.restartRequested());
}

// The guiless main creates a QCoreApplication, which the queued steps need, but no windows or
// display.
QTEST_GUILESS_MAIN(TestShutdown)
#include "tst_shutdown.moc"
