// The program on a KDE Plasma 5.27 session: KWin headless with its XWayland, the desktop's portal (with
// KDE's backend) on a bus of the test's own. The program takes xcb there and says so, binds its hot key
// through the portal's GlobalShortcuts under its own name, comes back on the shortcut once closed to the
// tray, and shows its pop-ups in the screen's lower right corner, on top, without taking the focus.
// KWin runs as the test's user; as root from a copy of its binary, which has no file capabilities.
#include "PrivateBus.h"
#include "ProgramHarness.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <sys/prctl.h>

#include <optional>

using namespace e2e;

namespace {

const QString KWin = QStringLiteral("/usr/bin/kwin_wayland");
const QString Portal = QStringLiteral("/usr/libexec/xdg-desktop-portal");
// KDE's backend, where its D-Bus service file says (a folder of the machine's architecture).
QString kdePortal()
{
    QFile service(QStringLiteral("/usr/share/dbus-1/services/org.freedesktop.impl.portal.desktop.kde.service"));
    if (!service.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray &line : service.readAll().split('\n'))
        if (line.startsWith("Exec=")) return QString::fromLocal8Bit(line.mid(5).trimmed());
    return {};
}
const QString GlobalAccel = QStringLiteral("org.kde.kglobalaccel");
const QString ComponentInterface = QStringLiteral("org.kde.kglobalaccel.Component");
// Qt's key code of Ctrl+Alt+X, as kglobalaccel keeps it.
constexpr int CtrlAltX = 0x04000000 | 0x08000000 | 0x58;

// One entry of kglobalaccel's a(ssssssaiai): a shortcut, its component and context, its keys and default keys.
struct ShortcutInfo {
    QString actionUnique, actionFriendly, componentUnique, componentFriendly, contextUnique, contextFriendly;
    QList<int> keys, defaultKeys;
};

const QDBusArgument &operator>>(const QDBusArgument &argument, ShortcutInfo &info)
{
    argument.beginStructure();
    argument >> info.actionUnique >> info.actionFriendly >> info.componentUnique >> info.componentFriendly >>
        info.contextUnique >> info.contextFriendly >> info.keys >> info.defaultKeys;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const ShortcutInfo &info)
{
    argument.beginStructure();
    argument << info.actionUnique << info.actionFriendly << info.componentUnique << info.componentFriendly
             << info.contextUnique << info.contextFriendly << info.keys << info.defaultKeys;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(ShortcutInfo)

class TestKWin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void startsOnXWayland();
    void hotKeyComesThroughThePortal();
    void popUpsStayInTheCornerWithoutTheFocus();
    void theShortcutIsAskedForOncePerLetter();

private:
    QProcessEnvironment environment(bool withSession) const;
    void start(QProcess &process, const QString &program, const QStringList &args, bool withSession);
    bool owned(const QString &name) { return m_bus.interface()->isServiceRegistered(name).value(); }
    // The kglobalaccel component that holds the program's shortcut, with its shortcuts.
    std::optional<QString> programComponent(QList<ShortcutInfo> *shortcuts);
    int bindCalls() { return int(m_monitorText.append(m_monitor.readAll()).count("member=BindShortcuts")); }
    void restartProgram(const QString &letter);
    std::optional<XWindow> mainWindow();
    QList<XWindow> popUps();
    static void stop(QProcess &process);

    QTemporaryDir m_dir;
    std::unique_ptr<testing::PrivateBus> m_privateBus;
    QDBusConnection m_bus{QString()};
    QProcess m_kwin;
    QProcess m_kdePortal;
    QProcess m_portal;
    // The bus's method calls that reach KDE's backend's BindShortcuts, each of which asks the user.
    QProcess m_monitor;
    QString m_display;
    std::unique_ptr<X11> m_x;
    std::unique_ptr<DemoServer> m_server;
    std::unique_ptr<Program> m_program;
    QByteArray m_monitorText;
};

QProcessEnvironment TestKWin::environment(bool withSession) const
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // The desktop's settings (kglobalaccel's shortcuts among them) stay in the test's directory.
    env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_privateBus->address());
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    if (withSession) {
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-velmora"));
        env.insert(QStringLiteral("DISPLAY"), m_display);
    }
    return env;
}

void TestKWin::start(QProcess &process, const QString &program, const QStringList &args, bool withSession)
{
    process.setProcessEnvironment(environment(withSession));
    process.setWorkingDirectory(m_dir.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Should the test die, what it started ends too.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process.start(program, args);
}

std::optional<QString> TestKWin::programComponent(QList<ShortcutInfo> *shortcuts)
{
    const QDBusReply<QList<QDBusObjectPath>> components = m_bus.call(
        QDBusMessage::createMethodCall(GlobalAccel, QStringLiteral("/kglobalaccel"),
                                       QStringLiteral("org.kde.KGlobalAccel"), QStringLiteral("allComponents")));
    if (!components.isValid()) return std::nullopt;
    for (const QDBusObjectPath &path : components.value()) {
        const QDBusReply<QList<ShortcutInfo>> infos = m_bus.call(QDBusMessage::createMethodCall(
            GlobalAccel, path.path(), ComponentInterface, QStringLiteral("allShortcutInfos")));
        if (!infos.isValid()) continue;
        for (const ShortcutInfo &info : infos.value())
            if (info.actionFriendly == QStringLiteral("Velmora Alarm penceresini göster")) {
                if (shortcuts) *shortcuts = infos.value();
                return path.path();
            }
    }
    return std::nullopt;
}

std::optional<XWindow> TestKWin::mainWindow()
{
    const QList<XWindow> windows = m_x->windowsOf(m_program->pid(), MainCaption);
    if (windows.isEmpty()) return std::nullopt;
    return windows.first();
}

QList<XWindow> TestKWin::popUps()
{
    QList<XWindow> result;
    for (const XWindow &w : m_x->allWindowsOf(m_program->pid()))
        if (w.name.startsWith(QStringLiteral("Yoğun"))) result.append(w);
    return result;
}

void TestKWin::stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

void TestKWin::initTestCase()
{
    if (!QFileInfo(KWin).isExecutable())
        QSKIP("kwin_wayland is not installed (Debian package kwin-wayland; scripts/setup installs it)");
    QVERIFY2(QFileInfo(Portal).isExecutable(), "xdg-desktop-portal is missing (scripts/setup installs it)");
    const QString kdeBackend = kdePortal();
    QVERIFY2(QFileInfo(kdeBackend).isExecutable(), "xdg-desktop-portal-kde is missing (scripts/setup installs it)");
    qDBusRegisterMetaType<ShortcutInfo>();
    qDBusRegisterMetaType<QList<ShortcutInfo>>();

    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("home")));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("runtime")));
    QVERIFY(QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_privateBus = std::make_unique<testing::PrivateBus>();
    QVERIFY(m_privateBus->isValid());
    m_bus = m_privateBus->connect(QStringLiteral("kwin-test"));
    QVERIFY(m_bus.isConnected());

    // KWin with capabilities refuses to run as root; a copy has none.
    const QString kwin = m_dir.filePath(QStringLiteral("kwin_wayland"));
    QVERIFY(QFile::copy(KWin, kwin));
    // Once XWayland is up, KWin starts the command, which tells the test its display.
    const QString ready = m_dir.filePath(QStringLiteral("display"));
    start(m_kwin, kwin,
          {QStringLiteral("--virtual"), QStringLiteral("--xwayland"), QStringLiteral("--socket"),
           QStringLiteral("wayland-velmora"), QStringLiteral("--width"), QStringLiteral("1920"),
           QStringLiteral("--height"), QStringLiteral("1080"),
           QStringLiteral("sh -c 'echo \"$DISPLAY\" > %1.part && mv %1.part %1'").arg(ready)},
          false);
    QVERIFY2(m_kwin.waitForStarted(10000), qPrintable(m_kwin.errorString()));
    QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(ready) || m_kwin.state() == QProcess::NotRunning; }, 30000) &&
                 QFile::exists(ready),
             qPrintable(QStringLiteral("KWin did not start:\n") + QString::fromUtf8(m_kwin.readAll())));
    QFile display(ready);
    QVERIFY(display.open(QIODevice::ReadOnly));
    m_display = QString::fromUtf8(display.readAll()).trimmed();
    QVERIFY(!m_display.isEmpty());
    m_x = std::make_unique<X11>(m_display.toLocal8Bit());
    QVERIFY2(m_x->ok(), qPrintable(m_display));
    // kglobalaccel runs inside KWin.
    QTRY_VERIFY_WITH_TIMEOUT(owned(GlobalAccel), 20000);

    // The portal's KDE backend first, so that the portal finds it on the bus instead of activating it.
    start(m_kdePortal, kdeBackend, {}, true);
    QVERIFY(m_kdePortal.waitForStarted(10000));
    QTRY_VERIFY2_WITH_TIMEOUT(owned(QStringLiteral("org.freedesktop.impl.portal.desktop.kde")),
                              qPrintable(QString::fromUtf8(m_kdePortal.readAll())), 20000);
    start(m_portal, Portal, {}, true);
    QVERIFY(m_portal.waitForStarted(10000));
    QTRY_VERIFY2_WITH_TIMEOUT(owned(QStringLiteral("org.freedesktop.portal.Desktop")),
                              qPrintable(QString::fromUtf8(m_portal.readAll())), 20000);

    start(m_monitor, QStringLiteral("dbus-monitor"),
          {QStringLiteral("--address"), m_privateBus->address(),
           QStringLiteral("type='method_call',interface='org.freedesktop.impl.portal.GlobalShortcuts',"
                          "member='BindShortcuts'")},
          false);
    QVERIFY(m_monitor.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(m_monitor.bytesAvailable() > 0, 10000);

    m_server = std::make_unique<DemoServer>();
    QVERIFY(m_server->ok());
    m_program = std::make_unique<Program>(m_server->url(QStringLiteral("/")));
    QProcessEnvironment env = environment(true);
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               QStringLiteral("velmora.platform.info=true;velmora.platform.debug=true;velmora.console.debug=true"));
    m_program->process().setProcessEnvironment(env);
    QVERIFY(m_program->start());
}

void TestKWin::cleanupTestCase()
{
    if (m_program) stop(m_program->process());
    m_program.reset();
    m_server.reset();
    m_x.reset();
    stop(m_monitor);
    stop(m_portal);
    stop(m_kdePortal);
    stop(m_kwin);
    m_privateBus.reset();
}

void TestKWin::startsOnXWayland()
{
    QTRY_VERIFY2_WITH_TIMEOUT(m_program->stderrText().contains(QStringLiteral("velmora.platform: Platform xcb: a "
                                                                              "Wayland session with XWayland "
                                                                              "(DISPLAY=") +
                                                               m_display + QLatin1Char(')')),
                              qPrintable(m_program->stderrText()), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow().has_value(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_server->clients() >= 1, 30000);
}

void TestKWin::hotKeyComesThroughThePortal()
{
    QTRY_VERIFY2_WITH_TIMEOUT(
        m_program->stderrText().contains(QStringLiteral("Hot key CTRL+ALT+x bound through the shortcuts portal")),
        qPrintable(m_program->stderrText()), 20000);
    // The shortcut settings list it under the program's name, on Ctrl+Alt+X.
    QList<ShortcutInfo> shortcuts;
    const std::optional<QString> component = programComponent(&shortcuts);
    QVERIFY2(component, "no kglobalaccel component holds the program's shortcut");
    QCOMPARE(shortcuts.size(), 1);
    QCOMPARE(shortcuts.first().actionUnique, QStringLiteral("show"));
    // velmora-alarm, in the letters that a session's token allows.
    QCOMPARE(shortcuts.first().componentFriendly, QStringLiteral("velmora_alarm"));
    QCOMPARE(shortcuts.first().keys, QList<int>{CtrlAltX});

    // Closed, the window goes to the tray; the shortcut brings it back.
    const std::optional<XWindow> main = mainWindow();
    QVERIFY(main);
    QTRY_VERIFY_WITH_TIMEOUT(m_x->isViewable(main->id), 10000);
    m_x->closeWindow(main->id);
    QTRY_VERIFY_WITH_TIMEOUT(!m_x->isViewable(main->id), 10000);
    QVERIFY(m_program->process().state() == QProcess::Running);
    const QDBusMessage invoked = m_bus.call(
        QDBusMessage::createMethodCall(GlobalAccel, *component, ComponentInterface, QStringLiteral("invokeShortcut"))
        << QStringLiteral("show"));
    QVERIFY2(invoked.type() == QDBusMessage::ReplyMessage, qPrintable(invoked.errorMessage()));
    QTRY_VERIFY2_WITH_TIMEOUT(mainWindow() && m_x->isViewable(mainWindow()->id), qPrintable(m_program->stderrText()),
                              10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_x->activeWindow(), mainWindow()->id, 10000);
}

void TestKWin::popUpsStayInTheCornerWithoutTheFocus()
{
    const std::optional<XWindow> main = mainWindow();
    QVERIFY(main);
    const QRect screen = m_x->screen();
    QVERIFY(!screen.isEmpty());
    QCOMPARE(m_x->activeWindow(), main->id);
    constexpr int Count = 3;
    QCOMPARE(m_server->flood(QStringLiteral(R"({"ntype":1,"ntitle":"Yoğun","nmsg":"bildirim {n}"})"), Count), 200);

    // Each comes up in a cell of its own in the lower right corner, from the corner up.
    const auto inCorner = [&] {
        const QList<XWindow> shown = popUps();
        if (shown.size() != Count) return false;
        QRect all;
        for (const XWindow &w : shown) {
            if (!screen.contains(w.geometry) || w.geometry.center().x() < screen.center().x()) return false;
            for (const XWindow &other : shown)
                if (other.id != w.id && other.geometry.intersects(w.geometry)) return false;
            all |= w.geometry;
        }
        return screen.right() - all.right() < 40 && screen.bottom() - all.bottom() < 40;
    };
    const auto describe = [&] {
        QStringList lines;
        for (const XWindow &w : popUps())
            lines.append(QStringLiteral("%1 %2,%3 %4x%5 %6")
                             .arg(w.name)
                             .arg(w.geometry.x())
                             .arg(w.geometry.y())
                             .arg(w.geometry.width())
                             .arg(w.geometry.height())
                             .arg(m_x->states(w.id).join(QLatin1Char(' '))));
        return lines.join(QLatin1Char('\n'));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(inCorner(), qPrintable(describe()), 20000);

    // Above the main window (its frame, in the server's stack: the pop-ups are not the window manager's),
    // which keeps the focus it had.
    const QList<quint32> stacking = m_x->serverStackingOrder();
    const qsizetype mainAt = stacking.indexOf(m_x->topLevelOf(main->id));
    QVERIFY(mainAt >= 0);
    for (const XWindow &w : popUps()) {
        QVERIFY2(stacking.indexOf(w.id) > mainAt, qPrintable(describe()));
        QVERIFY2(m_x->states(w.id).contains(QStringLiteral("_NET_WM_STATE_ABOVE")), qPrintable(describe()));
    }
    QCOMPARE(m_x->activeWindow(), main->id);
}

void TestKWin::restartProgram(const QString &letter)
{
    stop(m_program->process());
    QFile settings(m_program->dir() + QStringLiteral("/settings.dat"));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = settings.readAll().split('\n');
    settings.close();
    lines.removeIf([](const QByteArray &line) { return line.startsWith("PROGRAM_KISAYOL=") || line.isEmpty(); });
    lines.append("PROGRAM_KISAYOL=" + letter.toUtf8() + "\r\n");
    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(lines.join('\n'));
    settings.close();
    const int before = m_program->countInStderr(QStringLiteral("through the shortcuts portal"));
    QVERIFY(m_program->start());
    const QString hotKey = QStringLiteral("Hot key CTRL+ALT+") + letter.toLower();
    QTRY_VERIFY2_WITH_TIMEOUT(
        (m_program->countInStderr(hotKey + QStringLiteral(" bound through the shortcuts portal")) > 0 ||
         m_program->countInStderr(hotKey + QStringLiteral(" asked for through the shortcuts portal")) > 0) &&
            m_program->countInStderr(QStringLiteral("through the shortcuts portal")) > before,
        qPrintable(m_program->stderrText()), 30000);
}

void TestKWin::theShortcutIsAskedForOncePerLetter()
{
    // KDE 5.27 files the shortcut already when the session is made with it: on a first start it may be
    // listed at once, else the program asks once. A start with the same letter asks no more, and the
    // shortcut still brings the window back.
    const int first = bindCalls();
    QVERIFY2(first <= 1, qPrintable(QString::fromUtf8(m_monitorText)));
    restartProgram(QStringLiteral("X"));
    QVERIFY2(bindCalls() == first, qPrintable(QString::fromUtf8(m_monitorText) + m_program->stderrText()));
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow() && m_x->isViewable(mainWindow()->id), 20000);
    const quint32 main = mainWindow()->id;
    m_x->closeWindow(main);
    QTRY_VERIFY_WITH_TIMEOUT(!m_x->isViewable(main), 10000);
    const std::optional<QString> component = programComponent(nullptr);
    QVERIFY(component);
    const QDBusMessage invoked = m_bus.call(
        QDBusMessage::createMethodCall(GlobalAccel, *component, ComponentInterface, QStringLiteral("invokeShortcut"))
        << QStringLiteral("show"));
    QVERIFY2(invoked.type() == QDBusMessage::ReplyMessage, qPrintable(invoked.errorMessage()));
    QTRY_VERIFY2_WITH_TIMEOUT(m_x->isViewable(main), qPrintable(m_program->stderrText()), 10000);

    // Another letter is asked for once more. The desktop decides: KDE keeps the trigger it filed first
    // until the user changes it in its shortcut settings; the program then says which one it keeps, and
    // never claims the letter it asked for.
    restartProgram(QStringLiteral("Y"));
    QVERIFY2(bindCalls() == first + 1, qPrintable(QString::fromUtf8(m_monitorText) + m_program->stderrText()));
    QVERIFY2(m_monitorText.mid(m_monitorText.lastIndexOf("member=BindShortcuts")).contains("CTRL+ALT+y"),
             m_monitorText.constData());
    QList<ShortcutInfo> shortcuts;
    QVERIFY(programComponent(&shortcuts));
    QCOMPARE(shortcuts.size(), 1);
    const bool tookY = shortcuts.first().keys == QList<int>{CtrlAltX - 'X' + 'Y'};
    QCOMPARE(m_program->stderrText().contains(QStringLiteral("Hot key CTRL+ALT+y bound through the shortcuts portal")),
             tookY);
    QCOMPARE(m_program->stderrText().contains(QStringLiteral("the desktop keeps")), !tookY);
}

QTEST_MAIN(TestKWin)
#include "tst_kwin.moc"
