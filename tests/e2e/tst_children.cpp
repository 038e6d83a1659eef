// Child windows of the program: pages open them, and the end of the program closes them first.
#include "ProgramHarness.h"

using namespace e2e;

class TestChildren : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shutdownClosesChildrenFirst();
};

void TestChildren::shutdownClosesChildrenFirst()
{
    X11 x;
    QVERIFY(x.ok());
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/open")), false, {}, QStringLiteral("N"));
    QVERIFY(program.start());
    QVERIFY(x.waitForOneWindow(program.pid(), MainCaption, 20000));
    // Taken once, before any child opens; the clicks and the size check below all rely on this id
    // and geometry.
    const XWindow main = x.windowsOf(program.pid(), MainCaption).value(0);
    // The window can be up before its page has run, and a click made too early would open nothing.
    QTRY_COMPARE_WITH_TIMEOUT(program.countInStderr(QStringLiteral("console: velmora-demo open shown")), 1, 20000);

    const QString child = QStringLiteral("Velmora Destek — Canlı Destek");
    for (int i = 1; i <= 3; ++i) {
        // A click on the page's link, beside the children (they open centred at three quarters).
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(main.id)});
        // Children at three quarters leave an eighth of the width free on each side: in a window
        // 1200 wide that is 150 pixels, so 60 from the left edge misses them.
        runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(main.geometry.left() + 60),
                                            QString::number(main.geometry.top() + main.geometry.height() / 2),
                                            QStringLiteral("click"), QStringLiteral("1")});
        // Each click must add exactly one window before the next is made.
        QTRY_COMPARE_WITH_TIMEOUT(x.windowsOf(program.pid(), child).size(), i, 15000);
    }
    const QRect childGeometry = x.windowsOf(program.pid(), child).value(0).geometry;
    // A lower bound with 20 pixels of slack: 1200 wide asks for at least 880.
    QVERIFY2(childGeometry.width() >= main.geometry.width() * 3 / 4 - 20,
             qPrintable(QString::number(childGeometry.width())));
    // Listed while the program still runs, since its children lose it as their parent once it
    // ends.
    const QList<qint64> helpers = program.children();

    program.signal(SIGTERM);
    QVERIFY(program.process().waitForFinished(20000));
    // A process killed by an unhandled SIGTERM would report CrashExit here.
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
    const auto left = [&] {
        QStringList names;
        for (const XWindow &w : x.windowsOf(program.pid()))
            names.append(QStringLiteral("%1 %2").arg(w.id, 0, 16).arg(w.name));
        return names.join(QLatin1Char('\n'));
    };
    QVERIFY2(x.windowsOf(program.pid()).isEmpty(), qPrintable(left()));
    // Helpers may outlast the program briefly, so each gets up to 10 seconds.
    for (qint64 pid : helpers)
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 10000);
}

QTEST_MAIN(TestChildren)
#include "tst_children.moc"
