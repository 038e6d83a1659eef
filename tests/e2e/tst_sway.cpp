// The program on a sway session: sway 1.7 headless with its XWayland, run by an unprivileged user (sway
// refuses root; as root the test runs it and the program as the system user velmora-test). The program
// takes xcb there and says so, its main window is an XWayland view, a flood of notices leaves the layout
// alone (the pop-ups sit in the screen's lower right corner, the main window keeps its width and the
// focus), and a second start brings the window forward.
#include "ProgramHarness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

using namespace e2e;

namespace {

// The account is looked up by this name first and created only when the lookup finds nothing, so a
// later run as root uses the same one again.
const QString TestUserName = QStringLiteral("velmora-test");
const QString Sway = QStringLiteral("/usr/bin/sway");
const QString Xwayland = QStringLiteral("/usr/bin/Xwayland");

// The ids serve both giveTo, which hands over files, and prepare, which switches a child process
// to them; home becomes that child's HOME.
struct User {
    uid_t uid = 0;
    gid_t gid = 0;
    QString home;
};

// getpwnam answers with storage that a later lookup may overwrite, so the fields are copied into a
// User at once. An unknown name gives nullopt.
std::optional<User> userNamed(const QString &name)
{
    const passwd *p = ::getpwnam(name.toLocal8Bit().constData());
    if (!p) return std::nullopt;
    return User{p->pw_uid, p->pw_gid, QString::fromLocal8Bit(p->pw_dir)};
}

// The user that runs sway and the program: the test's own, or velmora-test when the test runs as root.
std::optional<User> sessionUser()
{
    // Without root no other identity can be taken, so the session keeps the test's own ids. A uid
    // without a passwd entry still gets a home, the one Qt reports.
    if (::geteuid() != 0) {
        const passwd *p = ::getpwuid(::geteuid());
        return User{::geteuid(), ::getegid(), p ? QString::fromLocal8Bit(p->pw_dir) : QDir::homePath()};
    }
    if (std::optional<User> user = userNamed(TestUserName)) return user;
    int exitCode = -1;
    runTool(QStringLiteral("/usr/sbin/useradd"),
            {QStringLiteral("--system"), QStringLiteral("--create-home"), QStringLiteral("--shell"),
             QStringLiteral("/usr/sbin/nologin"), TestUserName},
            &exitCode);
    // This second lookup decides whether the account now exists; if not, the nullopt makes
    // initTestCase fail with its message about useradd.
    return userNamed(TestUserName);
}

// Hands the path (not a symbolic link's target) to the user, with everything below it.
bool giveTo(const QString &path, const User &user)
{
    // lchown changes the link itself. The program directory holds a link to the dictionaries in
    // the build directory, whose files must keep their owner.
    if (::lchown(QFile::encodeName(path).constData(), user.uid, user.gid) != 0) return false;
    const QFileInfo info(path);
    // isDir() follows a link, so a link to a directory needs the second test, or the recursion
    // would walk into the link's target.
    if (!info.isDir() || info.isSymLink()) return true;
    // Hidden brings in dot files and System brings in broken links and special files, which would
    // otherwise keep their old owner. Without NoDotAndDotDot the recursion would go round through
    // "." and climb out through "..".
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Stops at the first entry that cannot be handed over; an empty directory counts as done.
    return std::all_of(entries.begin(), entries.end(),
                       [&user](const QFileInfo &entry) { return giveTo(entry.filePath(), user); });
}

// Every node of the tree below node (floating ones too), node first.
void collect(const QJsonObject &node, QList<QJsonObject> &into)
{
    // The node goes in before its children, so a search from the front meets a container before
    // what it holds. A node without either key yields empty arrays, which ends the recursion.
    into.append(node);
    for (const char *kind : {"nodes", "floating_nodes"})
        for (const QJsonValue &child : node.value(QLatin1String(kind)).toArray())
            collect(child.toObject(), into);
}

// Missing members read as 0, so a node without a rect gives an empty rectangle, which the check of
// m_output in initTestCase catches.
QRect rectOf(const QJsonObject &node)
{
    const QJsonObject r = node.value(QLatin1String("rect")).toObject();
    return QRect(r.value(QLatin1String("x")).toInt(), r.value(QLatin1String("y")).toInt(),
                 r.value(QLatin1String("width")).toInt(), r.value(QLatin1String("height")).toInt());
}

// One line for each node, for a failure's message, such as: con "Title" pid 812 xwayland 0,0
// 1280x690 focused.
QString describe(const QList<QJsonObject> &nodes)
{
    QStringList lines;
    for (const QJsonObject &n : nodes) {
        const QRect r = rectOf(n);
        lines.append(QStringLiteral("%1 \"%2\" pid %3 %4 %5,%6 %7x%8%9")
                         .arg(n.value(QLatin1String("type")).toString(), n.value(QLatin1String("name")).toString())
                         .arg(n.value(QLatin1String("pid")).toInt())
                         .arg(n.value(QLatin1String("shell")).toString())
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height())
                         .arg(n.value(QLatin1String("focused")).toBool() ? QStringLiteral(" focused") : QString()));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The slots run in the order of their declaration and build on each other. startsOnXWayland starts
// m_program and measures the main window, the next two tests use that running program, and the
// last one stops it and starts it again on another display. A new test that needs the program on
// XWayland belongs before aRefusedXDisplayFallsBackToWayland.
class TestSway : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void startsOnXWayland();
    void popUpsStayInTheCorner();
    void secondStartBringsTheWindowForward();
    void aRefusedXDisplayFallsBackToWayland();

private:
    // A process of the session's user, with the environment given and nothing else.
    void prepare(QProcess &process, const QStringList &environment);
    QStringList sessionEnvironment() const;
    QString swaymsg(const QStringList &args);
    QList<QJsonObject> tree();
    std::optional<QJsonObject> mainView();
    std::optional<QJsonObject> focusedNode();
    QList<XWindow> popUps();
    QRect usableArea();
    void stop(QProcess &process);

    User m_user;
    // Declared before the processes and so destroyed after them: the directory outlasts the
    // QProcess objects whose programs work in it.
    QTemporaryDir m_dir;
    std::unique_ptr<DemoServer> m_server;
    QProcess m_sway;
    QProcess m_program;
    // What the current run of m_program has written so far. Reading a QProcess's channel empties
    // it, so the tests append each piece here and search the whole.
    QString m_programStderr;
    // Stays 0 when no XWayland child of sway was found, and cleanupTestCase then has nothing to
    // look for.
    qint64 m_xwaylandPid = 0;
    // This and the next two are empty until initTestCase has read them from the file that sway's
    // first command writes.
    QString m_waylandDisplay;
    QString m_display;
    QString m_swaySocket;
    std::unique_ptr<X11> m_x;
    QRect m_output;
    // The output less the bar.
    QRect m_usable;
    // Measured before any pop-up exists; popUpsStayInTheCorner compares with it.
    int m_mainWidth = 0;
};

// Has to be called before the process starts, since environment, directory and child modifier take
// effect only at the start. It sets the session directory as working directory, so a caller that
// wants another one sets it afterwards.
void TestSway::prepare(QProcess &process, const QStringList &environment)
{
    // Built from empty rather than from the system's environment, so the DISPLAY of the test
    // command's own desktop cannot reach the session's processes.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), m_user.home);
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
    // Only the first "=" separates name and value: "QT_LOGGING_RULES=velmora.platform.info=true"
    // gives the name QT_LOGGING_RULES and the value "velmora.platform.info=true". Entries come
    // after the defaults above, so one of the same name replaces the default.
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_dir.path());
    if (::geteuid() == 0) {
        // The modifier runs later, in the forked child, so it captures a copy of its own instead
        // of reaching back through this.
        const User user = m_user;
        process.setChildProcessModifier([user] {
            // The order matters: setgroups and setgid need root, which setuid gives up, so setuid
            // comes last. If a step fails the child leaves at once, before the program would run
            // with root's rights; _exit skips the exit handlers inherited from the test.
            if (::setgroups(1, &user.gid) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) ::_exit(126);
            // Should the test die, what it started ends too (set after setuid, which clears it).
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        });
    } else {
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    }
}

// Valid only once initTestCase has read the session file; sway itself is therefore prepared
// without it.
QStringList TestSway::sessionEnvironment() const
{
    return {QStringLiteral("WAYLAND_DISPLAY=") + m_waylandDisplay, QStringLiteral("DISPLAY=") + m_display,
            QStringLiteral("SWAYSOCK=") + m_swaySocket};
}

// swaymsg finds the compositor through SWAYSOCK. Each call runs a process and blocks for up to ten
// seconds; a failed one usually leaves no output, which the callers parse as empty JSON, so a
// polling check simply tries again.
QString TestSway::swaymsg(const QStringList &args)
{
    QProcess p;
    prepare(p, sessionEnvironment());
    p.start(QStringLiteral("/usr/bin/swaymsg"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<QJsonObject> TestSway::tree()
{
    QList<QJsonObject> nodes;
    // Text that is no JSON object becomes an empty object, so the list then holds one node without
    // name, pid or focus, which matches none of the searches.
    collect(QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")}).toUtf8()).object(),
            nodes);
    return nodes;
}

// Pid and caption must both match: the pop-ups belong to the same process, and another process
// could show the same caption. Every call asks sway anew, so two calls in one expression can see
// different states.
std::optional<QJsonObject> TestSway::mainView()
{
    for (const QJsonObject &n : tree())
        if (n.value(QLatin1String("pid")).toInteger() == m_program.processId() &&
            n.value(QLatin1String("name")).toString() == MainCaption)
            return n;
    return std::nullopt;
}

// The result need not be a window: on a workspace without windows sway marks the workspace node
// itself as focused, which secondStartBringsTheWindowForward relies on.
std::optional<QJsonObject> TestSway::focusedNode()
{
    for (const QJsonObject &n : tree())
        if (n.value(QLatin1String("focused")).toBool()) return n;
    return std::nullopt;
}

// The program's pop-ups that the X server shows, managed or not.
QList<XWindow> TestSway::popUps()
{
    // The prefix is the title that popUpsStayInTheCorner gives its notices, so the main window is
    // left out. Change both together.
    QList<XWindow> result;
    if (!m_x->ok()) return result;
    for (const XWindow &w : m_x->allWindowsOf(m_program.processId()))
        if (w.name.startsWith(QStringLiteral("Yoğun"))) result.append(w);
    return result;
}

// Asks first and kills only after 15 seconds, so that a program can close down its own helpers. A
// process that was never started is NotRunning and returns here at once.
void TestSway::stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// Builds the session in an order that later steps depend on: files first, then their owner, then
// sway, then the displays it reports, then the X connection, and last the output and the bar's
// edge. A skip here skips the whole class.
void TestSway::initTestCase()
{
    if (!QFileInfo(Sway).isExecutable())
        QSKIP("sway is not installed (Debian package sway; scripts/setup installs it)");
    if (!QFileInfo(Xwayland).isExecutable())
        QSKIP("Xwayland is not installed (Debian package xwayland; scripts/setup installs it)");
    const std::optional<User> user = sessionUser();
    QVERIFY2(user, "no user to run sway as: useradd velmora-test failed");
    m_user = *user;
    QVERIFY(m_dir.isValid());

    // The session's private runtime directory, sway's configuration and the program's copy, all the user's.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("runtime")));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("program")));
    // The file's appearance is the signal that sway is up. The command writes it as "session.part"
    // and renames it within the same directory, so the test cannot see it half written.
    const QString ready = m_dir.filePath(QStringLiteral("session"));
    QFile config(m_dir.filePath(QStringLiteral("config")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // Once sway runs, its first command tells the test its displays and its socket.
    // A bar at the bottom with a clock, as a sway user has: the pop-ups stay above it.
    config.write("xwayland force\n"
                 "bar {\n  position bottom\n  status_command while date +%H:%M:%S; do sleep 1; done\n}\n"
                 "exec printf '%s\\n%s\\n%s\\n' \"$WAYLAND_DISPLAY\" \"$DISPLAY\" \"$SWAYSOCK\" > " +
                 QFile::encodeName(ready) + ".part && mv " + QFile::encodeName(ready) + ".part " +
                 QFile::encodeName(ready) + "\n");
    // Closing writes out the buffered text; sway would otherwise read an empty or cut
    // configuration.
    config.close();

    m_server = std::make_unique<DemoServer>();
    QVERIFY(m_server->ok());
    const QString program = m_dir.filePath(QStringLiteral("program"));
    // A copy in a directory of its own gets its own settings.dat beside it and can belong to the
    // session's user, while the built program stays as it is.
    QVERIFY(QFile::copy(binDir() + QStringLiteral("/velmora-alarm"), program + QStringLiteral("/velmora-alarm")));
    QFile(program + QStringLiteral("/velmora-alarm"))
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::link(binDir() + QStringLiteral("/qtwebengine_dictionaries"),
                program + QStringLiteral("/qtwebengine_dictionaries"));
    QFile settings(program + QStringLiteral("/settings.dat"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // The file starts with a UTF-8 byte order mark and its line ends in CR LF. The last hex escape
    // stops at the P, which is no hex digit; a key starting with A to F would need the literal
    // split there.
    settings.write("\xEF\xBB\xBFPROGRAM_ANASAYFA=" + m_server->url(QStringLiteral("/")).toString().toUtf8() + "\r\n");
    settings.close();
    QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Comes after the last file is made: anything root adds later would not belong to the
    // session's user.
    QVERIFY(giveTo(m_dir.path(), m_user));

    // Headless needs no screen, the second variable lets wlroots start without input devices, and
    // pixman draws in software, so no graphics card is needed.
    prepare(m_sway, {QStringLiteral("WLR_BACKENDS=headless"), QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1"),
                     QStringLiteral("WLR_RENDERER=pixman")});
    // Merged so that the failure message below holds sway's errors as well as its normal output.
    m_sway.setProcessChannelMode(QProcess::MergedChannels);
    m_sway.start(Sway, {QStringLiteral("-c"), config.fileName()});
    QVERIFY2(m_sway.waitForStarted(10000), qPrintable(m_sway.errorString()));
    // The wait also ends when sway exits, so a broken start fails at once instead of after 20
    // seconds; the second exists() tells the two endings apart.
    QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(ready) || m_sway.state() == QProcess::NotRunning; }, 20000) &&
                 QFile::exists(ready),
             qPrintable(QStringLiteral("sway did not start:\n") + QString::fromUtf8(m_sway.readAll())));
    QFile session(ready);
    QVERIFY(session.open(QIODevice::ReadOnly));
    // The three lines end in a newline each, so the split gives four parts, the last one empty;
    // hence "at least 3" in the check.
    const QStringList lines = QString::fromUtf8(session.readAll()).split(QLatin1Char('\n'));
    QVERIFY2(lines.size() >= 3 && !lines.at(0).isEmpty() && !lines.at(1).isEmpty() && !lines.at(2).isEmpty(),
             qPrintable(lines.join(QLatin1Char('|'))));
    m_waylandDisplay = lines.at(0);
    m_display = lines.at(1);
    m_swaySocket = lines.at(2);

    // The test's own user reads the windows as well.
    const passwd *me = ::getpwuid(::geteuid());
    QVERIFY(me);
    QProcess xhost;
    // xhost runs as the session's user, whom the X server already admits, and lets the test's user
    // in by uid. It must finish before m_x connects below, which matters when the test is root and
    // sway is not.
    prepare(xhost, sessionEnvironment());
    xhost.start(QStringLiteral("/usr/bin/xhost"),
                {QStringLiteral("+si:localuser:") + QString::fromLocal8Bit(me->pw_name)});
    QVERIFY(xhost.waitForFinished(20000));
    QCOMPARE(xhost.exitCode(), 0);
    // Looks for the XWayland process among sway's direct children, so that another session's
    // XWayland is never taken for this one's.
    for (const qint64 pid : [&] {
             QList<qint64> children;
             for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                 QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
                 if (!stat.open(QIODevice::ReadOnly)) continue;
                 const QByteArray text = stat.readAll();
                 // The process name may itself hold blanks or brackets, so the fields are counted
                 // from the last ")". "812 (Xwayland) S 790 ..." leaves "S 790 ...", where field 0
                 // is the state and field 1 the parent's pid, 790.
                 const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
                 if (fields.size() > 1 && fields.at(1).toLongLong() == m_sway.processId() &&
                     text.contains("(Xwayland)"))
                     children.append(entry.toLongLong());
             }
             return children;
         }())
        m_xwaylandPid = pid;
    m_x = std::make_unique<X11>(m_display.toLocal8Bit());
    QVERIFY2(m_x->ok(), qPrintable(m_display));

    // sway keeps an internal output for its scratchpad, whose name starts with two underscores; it
    // has no screen area that a window could use.
    for (const QJsonObject &n : tree())
        if (n.value(QLatin1String("type")).toString() == QLatin1String("output") &&
            !n.value(QLatin1String("name")).toString().startsWith(QLatin1String("__")))
            m_output = rectOf(n);
    QVERIFY(!m_output.isEmpty());
    // The bar is up once the workspace leaves it its edge.
    QTRY_VERIFY_WITH_TIMEOUT((m_usable = usableArea()).bottom() < m_output.bottom(), 20000);
    // The bar takes its height from the bottom edge only.
    QCOMPARE(m_usable.top(), m_output.top());
}

// A workspace's rectangle excludes the bar, unlike the output's.
QRect TestSway::usableArea()
{
    for (const QJsonValue &w :
         QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_workspaces")}).toUtf8()).array())
        if (w.toObject().value(QLatin1String("visible")).toBool()) return rectOf(w.toObject());
    return {};
}

// Takes things down against the order of their use: the program before its compositor, the X
// connection before its server, and the page's server last.
void TestSway::cleanupTestCase()
{
    stop(m_program);
    m_x.reset();
    if (m_sway.state() != QProcess::NotRunning) {
        // Read before the stop, since processId() is 0 once the process has ended; the lock file
        // is compared with it below.
        const qint64 sway = m_sway.processId();
        stop(m_sway);
        // sway 1.7 leaves its X display's lock and socket behind.
        const QString number = m_display.mid(1);
        // For the display ":1" the number is "1", which gives /tmp/.X1-lock and /tmp/.X11-unix/X1.
        QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(number));
        // The files go only if the lock names this sway's pid, as another server may hold the
        // number by now. The pid is padded with blanks in the file, hence trimmed().
        if (lock.open(QIODevice::ReadOnly) && lock.readAll().trimmed().toLongLong() == sway) {
            lock.remove();
            QFile::remove(QStringLiteral("/tmp/.X11-unix/X%1").arg(number));
        }
    }
    // XWayland ends with its compositor; should it outlive it, it goes too.
    if (m_xwaylandPid && processAlive(m_xwaylandPid)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_xwaylandPid));
        // The pid may have passed to another process since it was noted, so the name is checked
        // again before the kill.
        if (stat.open(QIODevice::ReadOnly) && stat.readAll().contains("(Xwayland)"))
            ::kill(pid_t(m_xwaylandPid), SIGKILL);
    }
    m_server.reset();
}

void TestSway::startsOnXWayland()
{
    // The program gets both WAYLAND_DISPLAY and DISPLAY, so the platform is its own choice. The
    // line awaited below is of info level, which the rule turns on.
    prepare(m_program, sessionEnvironment()
                           << QStringLiteral("QT_LOGGING_RULES=velmora.platform.info=true;velmora.console.debug=true"));
    // After prepare, which has just set the session directory instead.
    m_program.setWorkingDirectory(m_dir.filePath(QStringLiteral("program")));
    m_program.start(m_dir.filePath(QStringLiteral("program/velmora-alarm")), {});
    QVERIFY2(m_program.waitForStarted(10000), qPrintable(m_program.errorString()));
    const auto stderrText = [this] { return m_programStderr += QString::fromUtf8(m_program.readAllStandardError()); };

    QTRY_VERIFY2_WITH_TIMEOUT(stderrText().contains(QStringLiteral("velmora.platform: Platform xcb: a Wayland session "
                                                                   "with XWayland (DISPLAY=") +
                                                    m_display + QLatin1Char(')')),
                              qPrintable(m_programStderr), 20000);
    QTRY_VERIFY2_WITH_TIMEOUT(mainView().has_value(), qPrintable(describe(tree())), 20000);
    const QJsonObject main = *mainView();
    // sway reports "xwayland" for a window that came through the X server and "xdg_shell" for a
    // native one; "con" is a tiled container, as opposed to "floating_con".
    QCOMPARE(main.value(QLatin1String("shell")).toString(), QStringLiteral("xwayland"));
    QCOMPARE(main.value(QLatin1String("type")).toString(), QStringLiteral("con"));
    m_mainWidth = rectOf(main).width();
    // Alone on its workspace, a tiled window takes the full width; the bar costs only height.
    QCOMPARE(m_mainWidth, m_output.width());
    QTRY_VERIFY_WITH_TIMEOUT(m_server->clients() >= 1, 30000);
}

void TestSway::popUpsStayInTheCorner()
{
    QVERIFY(mainView());
    constexpr int Count = 4;
    QCOMPARE(m_server->flood(QStringLiteral(R"({"ntype":1,"ntitle":"Yoğun","nmsg":"bildirim {n}"})"), Count), 200);

    // Each pop-up comes up in a cell of its own in the lower right corner, from the corner up.
    const auto inCorner = [this] {
        // One snapshot for the whole check, so that count, overlap and position speak of the same
        // moment.
        const QList<XWindow> shown = popUps();
        if (shown.size() != Count) return false;
        QRect all;
        for (const XWindow &w : shown) {
            // Wholly on the output and in its right half: on an output at 0 that is 1280 wide the
            // centre is x 639, so a pop-up centred at 600 fails.
            if (!m_output.contains(w.geometry) || w.geometry.center().x() < m_output.center().x()) return false;
            for (const XWindow &other : shown)
                if (other.id != w.id && other.geometry.intersects(w.geometry)) return false;
            // The union starts from a null rectangle, which adds nothing, so it becomes the box
            // around the pop-ups alone. Its right and bottom edges must lie less than 40 pixels
            // from the usable area's.
            all |= w.geometry;
        }
        // Above the bar, which keeps its clock and tray in sight.
        return m_output.right() - all.right() < 40 && all.bottom() <= m_usable.bottom() &&
               m_usable.bottom() - all.bottom() < 40;
    };
    const auto popUpText = [this]() -> QString {
        QStringList text;
        for (const XWindow &w : popUps())
            text.append(QStringLiteral("%1 %2,%3 %4x%5")
                            .arg(w.name)
                            .arg(w.geometry.x())
                            .arg(w.geometry.y())
                            .arg(w.geometry.width())
                            .arg(w.geometry.height()));
        return text.join(QLatin1Char('\n')) + QLatin1Char('\n') + describe(tree());
    };
    QTRY_VERIFY2_WITH_TIMEOUT(inCorner(), qPrintable(popUpText()), 20000);

    // None of them is in the layout: the main window alone is tiled, as wide as before, with the focus.
    const QList<QJsonObject> nodes = tree();
    // Pop-ups that the X server shows unmanaged do not appear in sway's tree at all; those that do
    // must float, or they would take width from the main window.
    for (const QJsonObject &n : nodes) {
        if (n.value(QLatin1String("pid")).toInteger() != m_program.processId()) continue;
        if (n.value(QLatin1String("name")).toString() == MainCaption) continue;
        QVERIFY2(n.value(QLatin1String("type")).toString() == QLatin1String("floating_con"),
                 qPrintable(describe(nodes)));
    }
    const std::optional<QJsonObject> main = mainView();
    QVERIFY(main);
    QCOMPARE(rectOf(*main).width(), m_mainWidth);
    QVERIFY2(main->value(QLatin1String("focused")).toBool(), qPrintable(describe(nodes)));
}

void TestSway::secondStartBringsTheWindowForward()
{
    QVERIFY(mainView());
    // The operator goes to another workspace; the window stays behind on the first.
    swaymsg({QStringLiteral("workspace"), QStringLiteral("2")});
    // Workspace 2 is empty, so the focused node is the workspace itself, named "2". Waiting for it
    // makes sure the focus has really left the window before the second start.
    QTRY_VERIFY_WITH_TIMEOUT(
        focusedNode() && focusedNode()->value(QLatin1String("name")).toString() == QLatin1String("2"), 5000);
    QVERIFY(!mainView()->value(QLatin1String("focused")).toBool());

    QProcess second;
    prepare(second, sessionEnvironment());
    second.setWorkingDirectory(m_dir.filePath(QStringLiteral("program")));
    second.start(m_dir.filePath(QStringLiteral("program/velmora-alarm")), {});
    QVERIFY(second.waitForStarted(10000));
    // The second process has to end by itself with code 0 while m_program keeps running; the focus
    // is then looked up by m_program's pid.
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);
    QTRY_VERIFY2_WITH_TIMEOUT(mainView() && mainView()->value(QLatin1String("focused")).toBool(),
                              qPrintable(describe(tree())), 10000);
}

void TestSway::aRefusedXDisplayFallsBackToWayland()
{
    // The program has to be gone before it is started again, because a second start beside a
    // running one only brings that one forward.
    stop(m_program);
    // An X display that refuses the program, as GNOME's XWayland does without the session's XAUTHORITY.
    int n = 200;
    // Takes the first number from 200 up that has no socket: if X200 and X201 exist, n becomes
    // 202.
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
        ++n;
    QStringList environment = sessionEnvironment();
    // The anchor keeps the rule away from "WAYLAND_DISPLAY=...", which contains the same text and
    // must stay valid for the fallback. "DISPLAY=:1" becomes "DISPLAY=:200".
    environment.replaceInStrings(QRegularExpression(QStringLiteral("^DISPLAY=.*")),
                                 QStringLiteral("DISPLAY=:%1").arg(n));
    prepare(m_program, environment << QStringLiteral("QT_LOGGING_RULES=velmora.platform.info=true"));
    // Drops the first run's output, so the search and a failure's message concern this start
    // alone.
    m_programStderr.clear();
    m_program.start(m_dir.filePath(QStringLiteral("program/velmora-alarm")), {});
    QVERIFY(m_program.waitForStarted(10000));
    const auto stderrText = [this] { return m_programStderr += QString::fromUtf8(m_program.readAllStandardError()); };
    QTRY_VERIFY2_WITH_TIMEOUT(stderrText().contains(QStringLiteral("velmora.platform: Platform wayland: a Wayland "
                                                                   "session whose X display :%1 cannot be opened")
                                                        .arg(n)),
                              qPrintable(m_programStderr), 20000);
    // A Wayland window of its own in sway's layout.
    QTRY_VERIFY2_WITH_TIMEOUT(mainView() &&
                                  mainView()->value(QLatin1String("shell")).toString() == QLatin1String("xdg_shell"),
                              qPrintable(describe(tree()) + m_programStderr), 30000);
}

QTEST_MAIN(TestSway)
#include "tst_sway.moc"
