// The help-desk cannot be reached when the program starts (the network not up yet, the server
// restarting): the program tries its home address again by itself and shows the page once the
// server is back, with nobody touching it.
#include "ProgramHarness.h"
#include "gui/WebEngineTest.h"

#include <QTcpServer>

using namespace e2e;

namespace {

// A port of 127.0.0.1 that nobody listens on (until the test starts the server there).
int closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

} // namespace

class TestUnreachableStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pageLoadsOnceTheServerIsUp();
    void serverErrorsAtTheStart_data();
    void serverErrorsAtTheStart();

private:
    X11 m_x;
};

void TestUnreachableStart::initTestCase()
{
    QVERIFY2(m_x.ok(), "needs the X server of the test command");
    QVERIFY(QFile::exists(binDir() + QStringLiteral("/velmora-alarm")));
}

void TestUnreachableStart::pageLoadsOnceTheServerIsUp()
{
    const int port = closedPort();
    Program program(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), false);
    // The retries' log lines show how far the program got.
    QProcessEnvironment env = program.process().processEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("velmora.console.debug=true\nvelmora.navigation.retry.info=true"));
    program.process().setProcessEnvironment(env);
    QVERIFY(program.start());
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 20000));

    // The first load and three tries fail (2, 5 and 10 seconds apart): the server is down for some 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(program.countInStderr(QStringLiteral("load failed with -102")) >= 4, 60000);
    QVERIFY2(program.process().state() == QProcess::Running, qPrintable(program.stderrText()));

    DemoServer server(port);
    QVERIFY(server.ok());
    QCOMPARE(server.url(QStringLiteral("/")).port(), port);
    // The next try (20 seconds after the last) loads the page, whose push connection then counts.
    QTRY_COMPARE_WITH_TIMEOUT(server.clients(), 1, 60000);
}

void TestUnreachableStart::serverErrorsAtTheStart_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<int>("failures");         // the first requests answered with status
    QTest::addColumn<QByteArray>("headers");   // of those answers
    QTest::addColumn<int>("retryAfterDateIn"); // >= 0: a Retry-After date this far after the answer's Date
    QTest::addColumn<bool>("tried");           // the address is tried again
    QTest::newRow("500 while the server restarts")
        << QByteArray("500 Internal Server Error") << 2 << QByteArray() << -1 << true;
    QTest::newRow("502 from a proxy") << QByteArray("502 Bad Gateway") << 1 << QByteArray() << -1 << true;
    QTest::newRow("503 with Retry-After seconds")
        << QByteArray("503 Service Unavailable") << 3 << QByteArray("Retry-After: 7\r\n") << -1 << true;
    QTest::newRow("429 with Retry-After date") << QByteArray("429 Too Many Requests") << 3 << QByteArray() << 7 << true;
    QTest::newRow("404 stays") << QByteArray("404 Not Found") << 1 << QByteArray() << -1 << false;
    QTest::newRow("403 stays") << QByteArray("403 Forbidden") << 1 << QByteArray() << -1 << false;
}

void TestUnreachableStart::serverErrorsAtTheStart()
{
    QFETCH(QByteArray, status);
    QFETCH(int, failures);
    QFETCH(QByteArray, headers);
    QFETCH(int, retryAfterDateIn);
    QFETCH(bool, tried);
    TestPageServer server;
    // The server's own error page, which says when it was shown; then the help-desk itself.
    server.pages["/"] = R"(<html><body><script>console.log('velmora-test yüklendi')</script></body></html>)";
    TestPageServer::Reply error =
        TestPageServer::html("<html><body><script>console.log('velmora-test hata');"
                             "setTimeout(() => console.log('velmora-test hata sürüyor'), 3000)</script></body></html>");
    error.status = status;
    error.headers = headers;
    error.retryAfterDateIn = retryAfterDateIn;
    server.next["/"] = QList<TestPageServer::Reply>(failures, error);
    Program program(server.url("/"), false);
    QVERIFY(program.start());
    if (!tried) {
        // The server's answer shows as it came, and stays: its page's own timer runs out with no other try.
        QTRY_COMPARE_WITH_TIMEOUT(program.countInStderr(QStringLiteral("console: velmora-test hata sürüyor")), 1,
                                  30000);
        QCOMPARE(server.requested.count("/"), 1);
        QCOMPARE(program.countInStderr(QStringLiteral("console: velmora-test hata\n")), 1);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(program.countInStderr(QStringLiteral("console: velmora-test yüklendi")), 1, 90000);
    QCOMPARE(server.requested.count("/"), failures + 1);
    if (!headers.isEmpty() || retryAfterDateIn >= 0) {
        // The schedule alone would try after 2, 5 and 10 s. The first answer comes before the program's
        // protocol channel is up (it starts after the first document), so its try keeps the schedule;
        // the later ones come back as late as the server asked.
        QList<QDateTime> at;
        for (qsizetype i = 0; i < server.requested.size(); ++i)
            if (server.requested.at(i) == "/") at.append(server.requestedAt.at(i));
        for (qsizetype i = 2; i < at.size(); ++i)
            QVERIFY2(at.at(i - 1).msecsTo(at.at(i)) >= 6500,
                     qPrintable(QStringLiteral("try %1 after %2 ms").arg(i).arg(at.at(i - 1).msecsTo(at.at(i)))));
    }
}

QTEST_MAIN(TestUnreachableStart)

#include "tst_unreachable_start.moc"
