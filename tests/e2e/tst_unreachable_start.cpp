// The help-desk cannot be reached when the program starts (the network not up yet, the server
// restarting): the program tries its home address again by itself and shows the page once the
// server is back, with nobody touching it.
#include "ProgramHarness.h"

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
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program.pid(), MainCaption).size(), 1, 20000);

    // The first load and three tries fail (2, 5 and 10 seconds apart): the server is down for some 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(program.countInStderr(QStringLiteral("load failed with -102")) >= 4, 60000);
    QVERIFY2(program.process().state() == QProcess::Running, qPrintable(program.stderrText()));

    DemoServer server(port);
    QVERIFY(server.ok());
    QCOMPARE(server.url(QStringLiteral("/")).port(), port);
    // The next try (20 seconds after the last) loads the page, whose push connection then counts.
    QTRY_COMPARE_WITH_TIMEOUT(server.clients(), 1, 60000);
}

QTEST_MAIN(TestUnreachableStart)

#include "tst_unreachable_start.moc"
