// The program on a desktop that shows no tray icon, as GNOME without an extension: an X server of the
// test's own with openbox and no tray host, and a session bus without a StatusNotifier watcher. Closing the
// window minimises it to the task bar, and the window's own menu holds the tray menu's entries, "Kapat"
// among them. A tray host that comes (trayer) takes the window when it is closed; when it goes, a window
// hidden in it comes back minimised.
#include "PrivateBus.h"
#include "ProgramHarness.h"

#include <sys/prctl.h>

using namespace e2e;

class TestNoTray : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void closingMinimises();
    void aTrayThatComesAndGoes();
    void theWindowsMenuEndsTheProgram();

private:
    void start(QProcess &process, const QString &program, const QStringList &args);
    // xdotool on the test's display; its exit code.
    int xdotool(const QStringList &args)
    {
        QProcess p;
        start(p, QStringLiteral("xdotool"), args);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    std::optional<XWindow> mainWindow();
    bool minimised();
    bool withdrawn() { return !mainWindow().has_value() && m_program->process().state() == QProcess::Running; }
    QString describe();
    static void stop(QProcess &process);

    std::unique_ptr<testing::PrivateBus> m_bus;
    QProcess m_xvfb;
    QProcess m_openbox;
    QProcess m_trayer;
    QString m_display;
    std::unique_ptr<X11> m_x;
    std::unique_ptr<DemoServer> m_server;
    std::unique_ptr<Program> m_program;
    quint32 m_main = 0;
};

void TestNoTray::start(QProcess &process, const QString &program, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process.start(program, args);
}

std::optional<XWindow> TestNoTray::mainWindow()
{
    const QList<XWindow> windows = m_x->windowsOf(m_program->pid(), MainCaption);
    if (windows.isEmpty()) return std::nullopt;
    return windows.first();
}

bool TestNoTray::minimised()
{
    const std::optional<XWindow> main = mainWindow();
    return main && !m_x->isViewable(main->id) && m_x->states(main->id).contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
}

QString TestNoTray::describe()
{
    const std::optional<XWindow> main = mainWindow();
    return main ? QStringLiteral("managed, viewable %1, states %2")
                      .arg(m_x->isViewable(main->id))
                      .arg(m_x->states(main->id).join(QLatin1Char(' ')))
                : QStringLiteral("not managed\n") + m_program->stderrText();
}

void TestNoTray::stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

void TestNoTray::initTestCase()
{
    m_bus = std::make_unique<testing::PrivateBus>();
    QVERIFY(m_bus->isValid());
    // The server picks a free display and names it on its standard output.
    m_xvfb.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_xvfb.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY(m_xvfb.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(m_xvfb.canReadLine(), 20000);
    m_display = QLatin1Char(':') + QString::fromLatin1(m_xvfb.readLine().trimmed());
    m_x = std::make_unique<X11>(m_display.toLocal8Bit());
    QVERIFY2(m_x->ok(), qPrintable(m_display));
    start(m_openbox, QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    const auto windowManagerUp = [this] {
        QProcess xprop;
        start(xprop, QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return xprop.waitForFinished(10000) && xprop.readAll().contains("window id");
    };
    QTRY_VERIFY_WITH_TIMEOUT(windowManagerUp(), 20000);

    m_server = std::make_unique<DemoServer>();
    QVERIFY(m_server->ok());
    m_program = std::make_unique<Program>(m_server->url(QStringLiteral("/")));
    QProcessEnvironment env = m_program->process().processEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.platform.info=true"));
    m_program->process().setProcessEnvironment(env);
    QVERIFY(m_program->start());
    QTRY_VERIFY2_WITH_TIMEOUT(mainWindow() && m_x->isViewable(mainWindow()->id), qPrintable(describe()), 30000);
    m_main = mainWindow()->id;
}

void TestNoTray::cleanupTestCase()
{
    if (m_program) stop(m_program->process());
    m_program.reset();
    m_server.reset();
    stop(m_trayer);
    m_x.reset();
    stop(m_openbox);
    stop(m_xvfb);
    m_bus.reset();
}

void TestNoTray::closingMinimises()
{
    m_x->closeWindow(m_main);
    QTRY_VERIFY2_WITH_TIMEOUT(minimised(), qPrintable(describe()), 10000);
    // The task bar's way back.
    QCOMPARE(xdotool({QStringLiteral("windowactivate"), QString::number(m_main)}), 0);
    QTRY_VERIFY2_WITH_TIMEOUT(m_x->isViewable(m_main), qPrintable(describe()), 10000);
}

void TestNoTray::aTrayThatComesAndGoes()
{
    start(m_trayer, QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("bottom")});
    QTRY_VERIFY_WITH_TIMEOUT(m_program->stderrText().contains(QStringLiteral("velmora.platform: A tray host is there")),
                             20000);
    m_x->closeWindow(m_main);
    QTRY_VERIFY2_WITH_TIMEOUT(withdrawn(), qPrintable(describe()), 10000);

    // The tray goes with the window in it: the window comes back to the task bar.
    stop(m_trayer);
    QTRY_VERIFY2_WITH_TIMEOUT(minimised(), qPrintable(describe()), 10000);
    QCOMPARE(xdotool({QStringLiteral("windowactivate"), QString::number(m_main)}), 0);
    QTRY_VERIFY2_WITH_TIMEOUT(m_x->isViewable(m_main), qPrintable(describe()), 10000);
}

void TestNoTray::theWindowsMenuEndsTheProgram()
{
    // The menu's button ends the caption buttons' row, at the window's top right.
    QVERIFY(mainWindow());
    QTRY_COMPARE_WITH_TIMEOUT(m_x->activeWindow(), m_main, 10000);
    // The window came back from the task bar, and openbox draws it there moving from far below the
    // screen: it is in its place once its frame fills the work area again, as a maximised one does.
    QVERIFY(m_x->isMaximized(m_main));
    QTRY_COMPARE_WITH_TIMEOUT(m_x->frameGeometry(m_main), m_x->workArea(), 10000);
    const QRect window = mainWindow()->geometry;
    QVERIFY(!window.isEmpty());
    QCOMPARE(xdotool({QStringLiteral("mousemove"), QString::number(window.right() - 18),
                      QString::number(window.top() + 14), QStringLiteral("click"), QStringLiteral("1")}),
             0);
    // The menu is up when it has the keyboard; its "&Kapat" ends the program.
    QTRY_VERIFY_WITH_TIMEOUT(m_x->keyboardGrabbed(), 10000);
    QCOMPARE(xdotool({QStringLiteral("key"), QStringLiteral("k")}), 0);
    QVERIFY2(m_program->process().waitForFinished(30000), qPrintable(describe()));
    QCOMPARE(m_program->process().exitCode(), 0);
}

QTEST_MAIN(TestNoTray)
#include "tst_no_tray.moc"
