// The program's start and its traces: the main window starts maximised and fits a small screen when
// un-maximised, it draws its page in software on a display without direct rendering, a start without a session bus
// leaves no bus behind, and nothing a page logs (the notices' texts, a click's detail) reaches the program's output.
#include "ProgramHarness.h"

#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>

using namespace e2e;

namespace {

QString notice(int ntype, const QString &title, const QString &msg, const QString &marker)
{
    return QStringLiteral(R"({"ntype":%1,"ntitle":"%2","nmsg":"%3","nsound":false,"marker":"%4"})")
        .arg(ntype)
        .arg(title, msg, marker);
}

QString uniqueText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool pageConnected(DemoServer &server)
{
    return QTest::qWaitFor([&] { return server.clients() >= 1; }, 30000);
}

// The live processes whose environment holds the line.
QList<qint64> processesWith(const QByteArray &line)
{
    QList<qint64> result;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid) continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(line)) result.append(pid);
    }
    return result;
}

// The processes' command lines, for a failure's message.
QString describe(const QList<qint64> &pids)
{
    QString text;
    for (qint64 pid : pids) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly))
            text += QString::number(pid) + QLatin1Char(' ') +
                    QString::fromLocal8Bit(cmdline.readAll().replace('\0', ' ')) + QLatin1Char('\n');
    }
    return text;
}

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// An X server of its own size with a window manager, apart from the test command's desktop.
class SmallDesktop {
public:
    explicit SmallDesktop(const QString &size)
    {
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                      size + QStringLiteral("x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QElapsedTimer t;
        t.start();
        while (!m_xvfb.canReadLine() && t.elapsed() < 10000)
            m_xvfb.waitForReadyRead(200);
        const QByteArray number = m_xvfb.readLine().trimmed();
        if (number.isEmpty()) return;
        m_display = ':' + number;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        m_openbox.setProcessEnvironment(env);
        m_openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        m_openbox.waitForStarted(5000);
    }
    ~SmallDesktop()
    {
        for (QProcess *p : {&m_openbox, &m_xvfb}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished(2000);
        }
    }
    QByteArray display() const { return m_display; }
    // Whether the window manager has taken the screen.
    bool managed()
    {
        const QString out =
            runToolOn(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return out.contains(QLatin1String("window id"));
    }

private:
    QString runToolOn(const QString &program, const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        p.setProcessEnvironment(env);
        p.start(program, args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QProcess m_xvfb;
    QProcess m_openbox;
    QByteArray m_display;
};

} // namespace

class TestStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void startsMaximisedOverTheWorkArea();
    void homeAddressHoldsBesideALineNotInUtf8();
    void unmaximisedFitsASmallScreen_data();
    void unmaximisedFitsASmallScreen();
    void drawsInSoftwareWithoutDirectRendering();
    void noSessionBusIsLeftBehind();
    void pagesLogsStayOutOfTheOutput();
    void certificateErrorLineWhenTurnedOn();

private:
    X11 m_x;
};

void TestStart::initTestCase()
{
    QVERIFY2(m_x.ok(), "needs the X server of the test command");
    QVERIFY(QFile::exists(binDir() + QStringLiteral("/velmora-alarm")));
}

void TestStart::homeAddressHoldsBesideALineNotInUtf8()
{
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/")), false);
    {
        // An editor saved a line of its own in Latin-5, and another with a byte that is no Turkish letter either.
        QFile settings(program.dir() + QStringLiteral("/settings.dat"));
        QVERIFY(settings.open(QIODevice::Append));
        settings.write("NOT=\xDE"
                       "ehir\r\nBOZUK=\x81\r\n");
    }
    QVERIFY(program.start());
    // The page of the home address, not the bundled demo's on its own port, connects to the server.
    QTRY_VERIFY_WITH_TIMEOUT(server.clients() >= 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(program.stderrText().contains(QStringLiteral("line 2 is not UTF-8; it was read as "
                                                                          "Windows-1254")),
                             10000);
    QVERIFY(program.stderrText().contains(QStringLiteral("line 3 is neither UTF-8 nor Windows-1254 text")));
    QVERIFY(!program.stderrText().contains(QStringLiteral("ehir")));
}

void TestStart::startsMaximisedOverTheWorkArea()
{
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/")), false);
    QVERIFY(program.start());
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 10000));
    const quint32 main = m_x.windowsOf(program.pid(), MainCaption).value(0).id;
    QTRY_VERIFY_WITH_TIMEOUT(m_x.isMaximized(main), 10000);
    // Still so once the page is there (its view is made when the window is shown).
    QVERIFY(pageConnected(server));
    QVERIFY2(m_x.isMaximized(main), qPrintable(m_x.states(main).join(QLatin1Char(' '))));
    const QRect area = m_x.workArea();
    QVERIFY(area.isValid());
    const QRect frame = m_x.frameGeometry(main);
    QVERIFY2(
        area.contains(frame),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    QCOMPARE(frame.width(), area.width());
    QCOMPARE(frame.height(), area.height());
}

void TestStart::unmaximisedFitsASmallScreen_data()
{
    QTest::addColumn<QString>("size");
    QTest::newRow("800x600") << QStringLiteral("800x600");
    QTest::newRow("1024x600") << QStringLiteral("1024x600");
}

void TestStart::unmaximisedFitsASmallScreen()
{
    QFETCH(QString, size);
    SmallDesktop desktop(size);
    QVERIFY(!desktop.display().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(desktop.managed(), 10000);
    X11 x(desktop.display());
    QVERIFY(x.ok());

    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/")), false);
    QProcessEnvironment env = program.process().processEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(desktop.display()));
    program.process().setProcessEnvironment(env);
    QVERIFY(program.start());
    QVERIFY(x.waitForOneWindow(program.pid(), MainCaption, 10000));
    const quint32 main = x.windowsOf(program.pid(), MainCaption).value(0).id;
    QTRY_VERIFY_WITH_TIMEOUT(x.isMaximized(main), 10000);
    QVERIFY(pageConnected(server));

    x.setMaximized(main, false);
    QTRY_VERIFY_WITH_TIMEOUT(!x.isMaximized(main), 10000);
    const QStringList wh = size.split(QLatin1Char('x'));
    const QRect screen(0, 0, wh.value(0).toInt(), wh.value(1).toInt());
    // The window manager restores the size and place the window asked for before it was maximised.
    QTRY_VERIFY_WITH_TIMEOUT(
        x.frameGeometry(main).width() < screen.width() || x.frameGeometry(main).height() < screen.height(), 10000);
    const QRect frame = x.frameGeometry(main);
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4 on %5")
                                                    .arg(frame.x())
                                                    .arg(frame.y())
                                                    .arg(frame.width())
                                                    .arg(frame.height())
                                                    .arg(size)));
    // Not shrunk to nothing: most of the screen is the page's.
    QVERIFY(frame.width() > screen.width() * 3 / 4);
    QVERIFY(frame.height() > screen.height() * 3 / 4);
}

void TestStart::drawsInSoftwareWithoutDirectRendering()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const auto scope = qScopeGuard([c] { xcb_disconnect(c); });
    for (const char *name : {"DRI3", "DRI2", "NV-GLX"}) {
        xcb_query_extension_reply_t *reply =
            xcb_query_extension_reply(c, xcb_query_extension(c, uint16_t(qstrlen(name)), name), nullptr);
        const bool present = reply && reply->present;
        std::free(reply);
        if (present) QSKIP("the test's X server renders directly");
    }
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/")), false);
    QProcessEnvironment env = program.process().processEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.platform.info=true"));
    program.process().setProcessEnvironment(env);
    QVERIFY(program.start());
    QVERIFY(pageConnected(server));
    QVERIFY2(program.stderrText().contains(u"Drawing: the display has no direct rendering"),
             qPrintable(program.stderrText()));
    // No OpenGL is loaded at all: not the rasteriser, not its compiler.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.pid()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char *library : {"swrast_dri", "libLLVM", "libGLX_mesa"})
        QVERIFY2(!mapped.contains(library), library);
    // The page is on screen: the demo help-desk's dark blue header, as the X server holds the window.
    const quint32 main = m_x.windowsOf(program.pid(), MainCaption).value(0).id;
    QVERIFY(main);
    const auto headerShown = [&] {
        const QImage image = m_x.image(main);
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                if ((image.pixel(x, y) & 0xffffff) == 0x182544) return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(headerShown(), 20000);
}

void TestStart::noSessionBusIsLeftBehind()
{
    // The test desktop has no session bus: neither an address nor a socket in $XDG_RUNTIME_DIR.
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/")), false);
    const QByteArray marker = "VELMORA_TEST_MARKER=" + uniqueText().toLatin1();
    QProcessEnvironment env = program.process().processEnvironment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        QVERIFY(!QFile::exists(env.value(QStringLiteral("XDG_RUNTIME_DIR")) + QStringLiteral("/bus")));
    env.insert(QStringLiteral("VELMORA_TEST_MARKER"), QString::fromLatin1(marker.mid(marker.indexOf('=') + 1)));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.platform.info=true"));
    program.process().setProcessEnvironment(env);
    QVERIFY(program.start());
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 10000));
    QVERIFY(pageConnected(server));
    // The scan finds what carries the marker: the program itself, while it runs.
    QVERIFY(processesWith(marker).contains(program.pid()));

    program.signal(SIGTERM);
    QVERIFY(program.process().waitForFinished(30000));
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    // A bus started on the program's behalf (dbus-launch and its dbus-daemon) would inherit the marker
    // and outlive it; the engine's helpers go a moment after the program.
    QTRY_VERIFY2_WITH_TIMEOUT(processesWith(marker).isEmpty(), qPrintable(describe(processesWith(marker))), 15000);
    // Said once, in the program's category.
    QCOMPARE(program.countInStderr(QStringLiteral("velmora.platform: No session bus")), 1);
}

void TestStart::pagesLogsStayOutOfTheOutput()
{
    DemoServer server;
    QVERIFY(server.ok());
    Program program(server.url(QStringLiteral("/")), false);
    // As a user starts it: no logging rules of the test's own.
    QProcessEnvironment env = program.process().processEnvironment();
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    program.process().setProcessEnvironment(env);
    QVERIFY(program.start());
    QVERIFY(pageConnected(server));
    QVERIFY(m_x.waitForOneWindow(program.pid(), MainCaption, 10000));

    struct Sent {
        int ntype;
        QString title, sender, text, marker;
    };
    QList<Sent> sent;
    for (int ntype : {2, 1, 0}) {
        const QString id = uniqueText().left(8);
        sent.append({ntype, QStringLiteral("Başlık") + id, QStringLiteral("Müşteri") + id,
                     QStringLiteral("sohbet") + id, QStringLiteral("işaret") + id});
    }
    for (const Sent &s : sent) {
        const QString msg = s.ntype == 2 ? s.sender + QStringLiteral(": ") + s.text : s.text;
        QCOMPARE(server.console(notice(s.ntype, s.title, msg, s.marker)), 200);
    }
    // Every notice became a pop-up (its caption starts with its title).
    const auto popupOf = [&](const Sent &s) {
        for (const XWindow &w : m_x.windowsOf(program.pid()))
            if (w.name.startsWith(s.title)) return w;
        return XWindow();
    };
    for (const Sent &s : sent)
        QTRY_VERIFY_WITH_TIMEOUT(popupOf(s).id != 0, 10000);

    // A click on the first pop-up hands the notice to the page, which the demo logs.
    QTRY_VERIFY_WITH_TIMEOUT(popupOf(sent.first()).geometry.height() == 152, 5000);
    const QRect popup = popupOf(sent.first()).geometry;
    runTool(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(popup.center().x()), QString::number(popup.center().y()),
             QStringLiteral("click"), QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(popupOf(sent.first()).id == 0, 10000);
    // The page logs in order: once a later notice shows, the click's line has been written.
    const QString last = QStringLiteral("Son") + uniqueText().left(8);
    QCOMPARE(server.console(notice(1, last, last, last)), 200);
    QTRY_VERIFY_WITH_TIMEOUT(popupOf({1, last, {}, {}, {}}).id != 0, 10000);

    program.signal(SIGTERM);
    QVERIFY(program.process().waitForFinished(30000));
    const QString output = program.stderrText() + QString::fromUtf8(program.process().readAllStandardOutput());
    for (const Sent &s : sent)
        for (const QString &text : {s.title, s.sender, s.text, s.marker})
            QVERIFY2(!output.contains(text), qPrintable(text + QStringLiteral(" in:\n") + output));
    QVERIFY2(!output.contains(last), qPrintable(output));
    QVERIFY2(!output.contains(QLatin1String("notice-click")), qPrintable(output));
    QVERIFY2(!output.contains(QLatin1String("CONSOLE")), qPrintable(output));
}

void TestStart::certificateErrorLineWhenTurnedOn()
{
    // A server whose certificate is its own: the program refuses it and, with the category on, says so.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString cert = dir.filePath(QStringLiteral("self.pem"));
    const QString key = dir.filePath(QStringLiteral("self.key"));
    int code = -1;
    runTool(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-keyout"), key, QStringLiteral("-out"),
             cert},
            &code);
    QCOMPARE(code, 0);
    const int port = freePort();
    QProcess tls;
    tls.start(QStringLiteral("openssl"),
              {QStringLiteral("s_server"), QStringLiteral("-quiet"), QStringLiteral("-www"), QStringLiteral("-accept"),
               QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-cert"), cert, QStringLiteral("-key"), key});
    QVERIFY(tls.waitForStarted(5000));
    const auto stopTls = qScopeGuard([&] {
        tls.terminate();
        if (!tls.waitForFinished(5000)) tls.kill();
        tls.waitForFinished(2000);
    });
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(port));
            return s.waitForConnected(500);
        }(),
        10000);

    const QUrl home(QStringLiteral("https://127.0.0.1:%1/").arg(port));
    Program program(home, false);
    QProcessEnvironment env = program.process().processEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.certificates.info=true"));
    program.process().setProcessEnvironment(env);
    QVERIFY(program.start());
    const QString line = QStringLiteral("Certificate error code:%1 - URL:%2").arg(-202).arg(home.toString());
    QTRY_VERIFY2_WITH_TIMEOUT(program.stderrText().contains(line), qPrintable(program.stderrText()), 20000);
}

QTEST_MAIN(TestStart)
#include "tst_start.moc"
