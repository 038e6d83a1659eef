// Pop-ups as a screen reader hears them: over AT-SPI, on a session bus and an accessibility bus of the
// test's own, from a process that shows pop-ups on command, read by a listener that registers for the
// events a screen reader registers for (tests/gui/atspi_listener.py).
//
// Qt 6.4's AT-SPI bridge drops QAccessible::Alert; what a screen reader hears of a new pop-up is the
// showing state of a window whose role is notification, named by the title, whose labels carry the text.
// The program itself is heard too: the help-desk page's content is on the desktop while accessibility is
// on as the program starts, and the engine's switch for it stays off otherwise.
#include "PrivateBus.h"
#include "app/AccessibleWidgets.h"
#include "app/SettingsDialog.h"
#include "e2e/ProgramHarness.h"
#include "notify/PopupManager.h"
#include "platform/Desktop.h"

#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

const QString BusLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString Registry = QStringLiteral("/usr/libexec/at-spi2-registryd");
const QString HostName = QStringLiteral("velmora-popups");
const QString SettingsHostName = QStringLiteral("velmora-settings");
const QString DialogName = QStringLiteral("Program Ayarları");
const QString AwayField = QStringLiteral("Boşta sayılma süresi (sn):");
const QString RepeatField = QStringLiteral("Uyarı tekrarı (sn):");
constexpr int WaitMs = 20000;
// The program's start with the engine, on a loaded machine.
constexpr int ProgramWaitMs = 60000;
const QString ProgramName = QStringLiteral("velmora-alarm");
const QString PageHeading = QStringLiteral("Bekleyen talepler");
const QByteArray EngineSwitch = QByteArrayLiteral("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY");

// The pop-up process: one line on stdin, "<id>\t<title>\t<text>", shows a pop-up that stays until it is
// closed; it says on stdout when one is clicked ("clicked\t<id>") and how many are up ("popups\t<n>").
int runPopupHost(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(HostName);
    QApplication::setQuitOnLastWindowClosed(false);
    const std::unique_ptr<platform::Desktop> desktop = platform::createDesktop();
    notify::PopupManager notify(*desktop);
    const auto say = [](const QString &line) {
        std::fputs(QString(line + u'\n').toUtf8().constData(), stdout);
        std::fflush(stdout);
    };
    QObject::connect(&notify, &notify::NotificationManager::popupClicked, &app,
                     [&](QObject *, const QString &id) { say(QStringLiteral("clicked\t") + id); });
    QObject::connect(&notify, &notify::NotificationManager::popupCountChanged, &app,
                     [&](int count) { say(QStringLiteral("popups\t%1").arg(count)); });

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, n);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QStringList words = QString::fromUtf8(pending.left(end)).split(u'\t');
            pending.remove(0, end + 1);
            if (words.size() == 3)
                notify.notify({.title = words.at(1), .text = words.at(2), .id = words.at(0), .displayMs = -1});
        }
    });
    return app.exec();
}

// The settings dialog's process, the dialog filled as the program fills it and shown over a main window
// of another title. Lines on stdin: "notifications" shows its second page, "ping" is answered "pong".
int runSettingsHost(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(SettingsHostName);
    app::AccessibleWidgets::install();
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Velmora Alarm - Destek"));
    app::SettingsDialog dialog(&mainWindow);
    dialog.hotKeyLetterBox->setCurrentIndex(dialog.hotKeyLetterBox->findText(QStringLiteral("X")));
    dialog.awaySecondsEdit->setText(QStringLiteral("180"));
    dialog.repeatSecondsEdit->setText(QStringLiteral("60"));
    dialog.show();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) return app.quit();
        const QByteArray command = QByteArray(buffer, n).trimmed();
        if (command == "notifications") dialog.showNotificationsPage();
        if (command == "ping") {
            std::fputs("pong\n", stdout);
            std::fflush(stdout);
        }
    });
    return app.exec();
}

// A process whose stdout is read line by line.
class LineProcess {
public:
    QProcess process;

    bool start(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
    {
        process.setProcessEnvironment(env);
        process.setReadChannel(QProcess::StandardOutput);
        // What the processes say about their troubles goes to the test's log.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, arguments);
        return process.waitForStarted();
    }
    void send(const QString &line)
    {
        process.write(QString(line + u'\n').toUtf8());
        process.waitForBytesWritten(WaitMs);
    }
    // The next line, waiting for it; empty when the process ends or says nothing in time.
    QString nextLine()
    {
        QDeadlineTimer deadline(WaitMs);
        while (!process.canReadLine()) {
            if (process.state() != QProcess::Running || !process.waitForReadyRead(int(deadline.remainingTime())))
                return process.canReadLine() ? QString::fromUtf8(process.readLine()).trimmed() : QString();
        }
        return QString::fromUtf8(process.readLine()).trimmed();
    }
    void stop()
    {
        if (process.state() == QProcess::NotRunning) return;
        process.closeWriteChannel();
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    }
    ~LineProcess() { stop(); }
};

// The help-desk page of the test's own, served by python3's http.server from a folder of the test's; it
// says on standard error which paths it is asked for.
class PageServer {
public:
    bool start()
    {
        QFile page(m_dir.path() + QStringLiteral("/index.html"));
        if (!m_dir.isValid() || !page.open(QIODevice::WriteOnly)) return false;
        page.write("<!doctype html><html lang=tr><meta charset=utf-8><title>Destek</title><h1>" + PageHeading.toUtf8() +
                   "</h1><p>Ay\xC5\x9F"
                   "e Y\xC4\xB1lmaz bekliyor.</p></html>");
        page.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("0"),
                         QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                         m_dir.path()});
        if (!m_process.waitForStarted()) return false;
        // "Serving HTTP on 127.0.0.1 port 40123 (http://127.0.0.1:40123/) ..."
        const QString line = nextLine();
        const qsizetype at = line.indexOf(QStringLiteral("(http://"));
        if (at < 0) return false;
        m_url = QUrl(line.mid(at + 1).section(u')', 0, 0));
        return m_url.isValid();
    }
    QUrl url() const { return m_url; }
    // Waits until the page is asked for.
    bool waitForRequest()
    {
        for (QString line = nextLine(); !line.isEmpty(); line = nextLine())
            if (line.contains(QStringLiteral("\"GET / "))) return true;
        return false;
    }
    ~PageServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished();
    }

private:
    QString nextLine()
    {
        QDeadlineTimer deadline(ProgramWaitMs);
        while (!m_process.canReadLine())
            if (m_process.state() != QProcess::Running || !m_process.waitForReadyRead(int(deadline.remainingTime())))
                return {};
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    QTemporaryDir m_dir;
    QProcess m_process;
    QUrl m_url;
};

// Whether the process's own memory (its heap and its other anonymous writable mappings, not the files it
// maps) holds the text. The environment a process changes after it started lives there: setenv() copies
// "NAME=value" to memory from malloc(), which takes it from the heap or from an arena of its own.
// /proc/<pid>/environ only shows the environment the process was started with, and the engine's own
// processes write their titles over theirs.
bool memoryHolds(qint64 pid, const QByteArray &text)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    const int memory = ::open(QStringLiteral("/proc/%1/mem").arg(pid).toLocal8Bit().constData(), O_RDONLY);
    if (memory < 0) return false;
    const auto closeMemory = qScopeGuard([memory] { ::close(memory); });
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const QByteArray path = fields.value(5);
        if (!fields.value(1).startsWith("rw") || !(path.isEmpty() || path == "[heap]")) continue;
        const QList<QByteArray> range = fields.value(0).split('-');
        const qulonglong start = range.value(0).toULongLong(nullptr, 16), end = range.value(1).toULongLong(nullptr, 16);
        QByteArray chunk;
        // Chunks that overlap by the text's length, so that none is missed across a chunk's edge.
        for (qulonglong at = start; at < end; at += qulonglong(chunk.size() - text.size())) {
            chunk.resize(qsizetype(std::min<qulonglong>(end - at, 1 << 20)));
            const ssize_t n = ::pread(memory, chunk.data(), size_t(chunk.size()), off_t(at));
            if (n <= 0) break;
            chunk.resize(n);
            if (chunk.contains(text)) return true;
            if (chunk.size() <= text.size()) break;
        }
    }
    return false;
}

// Waits until the program has said text on its standard error; false when it ends first or stays silent.
bool saysOnStderr(e2e::Program &program, const QString &text)
{
    QDeadlineTimer deadline(ProgramWaitMs);
    program.process().setReadChannel(QProcess::StandardError);
    while (!program.stderrText().contains(text))
        if (!program.process().waitForReadyRead(int(deadline.remainingTime())))
            return program.stderrText().contains(text);
    return true;
}

QJsonObject childNamed(const QJsonObject &object, const QString &name)
{
    const QJsonArray children = object.value(u"children").toArray();
    for (const QJsonValue &child : children) {
        if (child.toObject().value(u"name").toString() == name) return child.toObject();
    }
    return {};
}

QStringList strings(const QJsonValue &array)
{
    QStringList list;
    for (const QJsonValue &v : array.toArray())
        list.append(v.toString());
    return list;
}

} // namespace

class TestAtspi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void popupIsAnnouncedWithTitleAndText();
    void closeButtonClosesThePopup();
    void pressActionOpensThePopup();
    void settingsComboBoxIsReadWithItsValue();
    void settingsDialogIsNamedForItself();
    void numberFieldIsReadWhole();
    void wordAtTheEndOfANumberField();
    void textFieldAnswersEveryBoundary_data();
    void textFieldAnswersEveryBoundary();
    void pageIsReadableWhileAccessibilityIsOn();
    void pageIsClosedWhileAccessibilityIsOff();
    void cleanupTestCase();

private:
    // The session's accessibility switch, org.a11y.Status IsEnabled on the test's session bus, as a
    // screen reader reads and sets it; an invalid variant when it cannot be read.
    QVariant accessibilityStatus();
    bool setAccessibilityStatus(bool on);
    // The program's environment: the test's session bus, nothing of Qt's or the engine's accessibility
    // switches, its start-up decisions logged.
    QProcessEnvironment programEnvironment() const;
    // The role of the object named name anywhere in the program; empty when there is none.
    QString foundInProgram(const QString &name);
    // The next event of the listener's about the window named title (the event type and detail1 given).
    QJsonObject heard(const QString &type, int detail1, const QString &title);
    QJsonObject listenerLine(const QString &event);
    QString hostLine(const QString &prefix);
    void show(const QString &id, const QString &title, const QString &text);

    std::unique_ptr<testing::PrivateBus> m_session;
    QTemporaryDir m_runtime;
    QJsonObject focusIn(const QString &application);
    QJsonObject textOf(const QString &field, const QString &call, const QString &offset, const QString &boundary);

    LineProcess m_launcher, m_registry, m_listener, m_host, m_settings;
    QProcessEnvironment m_hostEnv;
    QString m_a11yAddress;
};

void TestAtspi::initTestCase()
{
    if (!QFileInfo::exists(BusLauncher))
        QSKIP("at-spi-bus-launcher (at-spi2-core) is not installed: bash scripts/setup installs it");
    QVERIFY2(QFileInfo::exists(Registry), "at-spi2-registryd (at-spi2-core) is missing");
    QVERIFY2(QFileInfo::exists(QStringLiteral(VELMORA_BIN_DIR "/velmora-alarm")), "the program is not built");
    QVERIFY(m_runtime.isValid());

    m_session = std::make_unique<testing::PrivateBus>();
    QVERIFY(m_session->isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_session->address());
    env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));

    // The accessibility bus, found through the session bus as every assistive tool finds it. Without
    // DISPLAY the launcher leaves the shared X server's root window alone, and its socket goes to a
    // runtime folder of the test's own.
    QProcessEnvironment busEnv = env;
    busEnv.remove(QStringLiteral("DISPLAY"));
    busEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    // The launcher keeps the switch in GSettings: the test's switching stays out of the machine's settings.
    busEnv.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    QVERIFY(
        m_launcher.start(BusLauncher, {QStringLiteral("--launch-immediately"), QStringLiteral("--a11y=1")}, busEnv));
    QDBusConnection session = m_session->connect(QStringLiteral("atspi-test-session"));
    QVERIFY(session.isConnected());
    QTRY_VERIFY_WITH_TIMEOUT(session.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")), WaitMs);
    const QDBusMessage reply =
        session.call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                    QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    m_a11yAddress = reply.arguments().value(0).toString();
    QVERIFY(!m_a11yAddress.isEmpty());
    busEnv.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), m_a11yAddress);

    QVERIFY(m_registry.start(Registry, {}, busEnv));
    {
        QDBusConnection a11y = QDBusConnection::connectToBus(m_a11yAddress, QStringLiteral("atspi-test-a11y"));
        QVERIFY(a11y.isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(a11y.interface()->isServiceRegistered(QStringLiteral("org.a11y.atspi.Registry")),
                                 WaitMs);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("atspi-test-a11y"));

    QVERIFY(m_listener.start(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral(VELMORA_SOURCE_DIR "/tests/gui/atspi_listener.py")}, busEnv));
    QVERIFY(!listenerLine(QStringLiteral("ready")).isEmpty());

    // The pop-ups' process, with accessibility on as a screen reader's session turns it on.
    QProcessEnvironment hostEnv = env;
    hostEnv.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    hostEnv.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
    QVERIFY(m_host.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--popup-host")}, hostEnv));
    // Once it is on the desktop its bridge knows the listener's events.
    m_listener.send(QStringLiteral("app\t") + HostName);
    const QJsonObject app = listenerLine(QStringLiteral("application"));
    QCOMPARE(app.value(u"name").toString(), HostName);
    QCOMPARE(app.value(u"toolkit").toString(), QStringLiteral("Qt"));
    m_hostEnv = hostEnv;
}

QJsonObject TestAtspi::focusIn(const QString &application)
{
    for (QString line = m_listener.nextLine(); !line.isEmpty(); line = m_listener.nextLine()) {
        qDebug().noquote() << "heard:" << line.left(300);
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        if (object.value(u"event").toString() == u"focus" && object.value(u"application").toString() == application)
            return object;
    }
    return {};
}

QJsonObject TestAtspi::textOf(const QString &field, const QString &call, const QString &offset, const QString &boundary)
{
    m_listener.send(QStringList{QStringLiteral("text"), SettingsHostName, field, call, offset, boundary}.join(u'\t'));
    for (QString line = m_listener.nextLine(); !line.isEmpty(); line = m_listener.nextLine()) {
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        const QString event = object.value(u"event").toString();
        if (event == u"text" || event == u"error") return object;
    }
    return {};
}

QJsonObject TestAtspi::listenerLine(const QString &event)
{
    for (QString line = m_listener.nextLine(); !line.isEmpty(); line = m_listener.nextLine()) {
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        if (object.value(u"event").toString() == event) return object;
    }
    return {};
}

QJsonObject TestAtspi::heard(const QString &type, int detail1, const QString &title)
{
    for (QString line = m_listener.nextLine(); !line.isEmpty(); line = m_listener.nextLine()) {
        qDebug().noquote() << "heard:" << line.left(300);
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        const QString name =
            object.contains(u"known") ? object.value(u"known").toString() : object.value(u"name").toString();
        if (object.value(u"event").toString() == type && object.value(u"detail1").toInt() == detail1 && name == title)
            return object;
    }
    return {};
}

QString TestAtspi::hostLine(const QString &prefix)
{
    for (QString line = m_host.nextLine(); !line.isEmpty(); line = m_host.nextLine()) {
        if (line.startsWith(prefix)) return line;
    }
    return {};
}

void TestAtspi::show(const QString &id, const QString &title, const QString &text)
{
    m_host.send(id + u'\t' + title + u'\t' + text);
}

void TestAtspi::popupIsAnnouncedWithTitleAndText()
{
    const QString title = QStringLiteral("İade Talebi");
    const QString text = QStringLiteral("Ayşe Yılmaz: siparişim ulaşmadı, Ğ ve Ü ile");
    show(QStringLiteral("a"), title, text);

    // The window is heard as it appears, as a notification carrying the notice.
    const QJsonObject popup = heard(QStringLiteral("object:state-changed:showing"), 1, title);
    QVERIFY2(!popup.isEmpty(), "no window heard appearing with the pop-up's title");
    QVERIFY2(QStringList({QStringLiteral("notification"), QStringLiteral("alert")})
                 .contains(popup.value(u"role").toString()),
             qPrintable(popup.value(u"role").toString()));
    QCOMPARE(popup.value(u"application").toString(), HostName);
    QCOMPARE(popup.value(u"name").toString(), title);
    // What Orca speaks as it appears: "notification", the title once, the text once.
    const QStringList spoken = strings(popup.value(u"spoken"));
    qDebug().noquote() << "spoken:" << spoken.join(QStringLiteral(" | "));
    QCOMPARE(spoken.value(0), QStringLiteral("notification"));
    QCOMPARE(spoken.count(title), 1);
    QCOMPARE(spoken.count(text), 1);
    QCOMPARE(spoken, QStringList({QStringLiteral("notification"), title, text}));
    // The labels carry the text; a description would say it a second time.
    QCOMPARE(popup.value(u"description").toString(), QString());
    const QStringList states = strings(popup.value(u"states"));
    QVERIFY(states.contains(QStringLiteral("showing")));
    QVERIFY(states.contains(QStringLiteral("visible")));
    // It takes no focus, so nothing else would tell of it.
    QVERIFY(!states.contains(QStringLiteral("focused")));
    QVERIFY(!states.contains(QStringLiteral("active")));
    QCOMPARE(strings(popup.value(u"actions")), QStringList{QStringLiteral("Press")});

    // Its content reads the same: the title's and the text's labels, shown as the window shows.
    for (const QString &label : {title, text}) {
        const QJsonObject child = childNamed(popup, label);
        QCOMPARE(child.value(u"role").toString(), QStringLiteral("label"));
        QVERIFY(strings(child.value(u"states")).contains(QStringLiteral("showing")));
    }

    // The close image is a button named "Kapat" that can be pressed.
    const QJsonObject close = childNamed(popup, QStringLiteral("Kapat"));
    QCOMPARE(close.value(u"role").toString(), QStringLiteral("push button"));
    QVERIFY(strings(close.value(u"states")).contains(QStringLiteral("showing")));
    QCOMPARE(strings(close.value(u"actions")), QStringList{QStringLiteral("Press")});
}

void TestAtspi::closeButtonClosesThePopup()
{
    const QString title = QStringLiteral("Kapatılacak");
    show(QStringLiteral("b"), title, QStringLiteral("Kapat ile kapanır."));
    QVERIFY(!heard(QStringLiteral("object:state-changed:showing"), 1, title).isEmpty());

    m_listener.send(QStringLiteral("press-child\t") + title + QStringLiteral("\tKapat\tPress"));
    const QJsonObject pressed = listenerLine(QStringLiteral("pressed"));
    QCOMPARE(pressed.value(u"name").toString(), QStringLiteral("Kapat"));
    QVERIFY(pressed.value(u"done").toBool());
    // The pop-up goes, heard as it goes (and it was not opened: the next test sees the host's first click).
    QVERIFY(!heard(QStringLiteral("object:state-changed:showing"), 0, title).isEmpty());
}

void TestAtspi::pressActionOpensThePopup()
{
    const QString title = QStringLiteral("Transfer İşlemi");
    show(QStringLiteral("c"), title, QStringLiteral("Çağrı Öztürk aktarıyor."));
    QVERIFY(!heard(QStringLiteral("object:state-changed:showing"), 1, title).isEmpty());

    m_listener.send(QStringLiteral("press\t") + title + QStringLiteral("\tPress"));
    QVERIFY(listenerLine(QStringLiteral("pressed")).value(u"done").toBool());
    // Opened as a click opens it: the first click the host reports is this one, not the closed pop-up's.
    QCOMPARE(hostLine(QStringLiteral("clicked\t")), QStringLiteral("clicked\tc"));
    QVERIFY(!heard(QStringLiteral("object:state-changed:showing"), 0, title).isEmpty());
}

void TestAtspi::settingsComboBoxIsReadWithItsValue()
{
    QVERIFY(m_settings.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--settings-host")}, m_hostEnv));
    // The dialog opens on the hot key's letter: a screen reader reads its name and the letter chosen.
    const QJsonObject box = focusIn(SettingsHostName);
    QCOMPARE(box.value(u"role").toString(), QStringLiteral("combo box"));
    QCOMPARE(box.value(u"name").toString(), QStringLiteral("Program kısayolunun harfi"));
    QCOMPARE(box.value(u"text").toString(), QStringLiteral("X"));
}

void TestAtspi::settingsDialogIsNamedForItself()
{
    m_listener.send(QStringList{QStringLiteral("describe"), SettingsHostName, DialogName}.join(u'\t'));
    const QJsonObject dialog = listenerLine(QStringLiteral("described"));
    QCOMPARE(dialog.value(u"role").toString(), QStringLiteral("dialog"));
    QCOMPARE(dialog.value(u"name").toString(), DialogName);
}

void TestAtspi::numberFieldIsReadWhole()
{
    m_settings.send(QStringLiteral("notifications"));
    const QJsonObject field = focusIn(SettingsHostName);
    QCOMPARE(field.value(u"name").toString(), AwayField);
    QCOMPARE(field.value(u"text").toString(), QStringLiteral("180"));
    // What Orca reads on focus: the line of the cursor, asked for at the last character when the cursor is
    // at the end.
    QCOMPARE(field.value(u"caret").toInt(), 3);
    const QJsonObject line = textOf(AwayField, QStringLiteral("at"), QStringLiteral("2"), QStringLiteral("line-start"));
    QCOMPARE(line.value(u"message").toString(), QString());
    QCOMPARE(line.value(u"text").toString(), QStringLiteral("180"));
}

void TestAtspi::wordAtTheEndOfANumberField()
{
    // Word navigation asks for the word at the end of the text; the program answers, and goes on answering.
    const QJsonObject word =
        textOf(AwayField, QStringLiteral("at"), QStringLiteral("len"), QStringLiteral("word-start"));
    QCOMPARE(word.value(u"event").toString(), QStringLiteral("text"));
    QCOMPARE(word.value(u"text").toString(), QStringLiteral("180"));
    QCOMPARE(word.value(u"start").toInt(), 0);
    QCOMPARE(word.value(u"end").toInt(), 3);
    m_settings.send(QStringLiteral("ping"));
    QCOMPARE(m_settings.nextLine(), QStringLiteral("pong"));
    m_listener.send(QStringList{QStringLiteral("describe"), SettingsHostName, AwayField}.join(u'\t'));
    QCOMPARE(listenerLine(QStringLiteral("described")).value(u"text").toString(), QStringLiteral("180"));
}

void TestAtspi::textFieldAnswersEveryBoundary_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("boundary");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    // On "180".
    QTest::newRow("char at 0") << "at"
                               << "0"
                               << "char"
                               << "1" << 0 << 1;
    QTest::newRow("char at 1") << "at"
                               << "1"
                               << "char"
                               << "8" << 1 << 2;
    QTest::newRow("char at end") << "at"
                                 << "len"
                                 << "char"
                                 << "" << 3 << 3;
    QTest::newRow("char before end") << "before"
                                     << "len"
                                     << "char"
                                     << "0" << 2 << 3;
    QTest::newRow("char after 1") << "after"
                                  << "1"
                                  << "char"
                                  << "0" << 2 << 3;
    QTest::newRow("char before 0") << "before"
                                   << "0"
                                   << "char"
                                   << "" << 0 << 0;
    QTest::newRow("word at 0") << "at"
                               << "0"
                               << "word-start"
                               << "180" << 0 << 3;
    QTest::newRow("word at 1") << "at"
                               << "1"
                               << "word-start"
                               << "180" << 0 << 3;
    QTest::newRow("word end at end") << "at"
                                     << "len"
                                     << "word-end"
                                     << "180" << 0 << 3;
    QTest::newRow("word before end") << "before"
                                     << "len"
                                     << "word-start"
                                     << "" << 0 << 0;
    QTest::newRow("word after end") << "after"
                                    << "len"
                                    << "word-start"
                                    << "" << 3 << 3;
    QTest::newRow("sentence at 0") << "at"
                                   << "0"
                                   << "sentence-start"
                                   << "180" << 0 << 3;
    QTest::newRow("sentence at end") << "at"
                                     << "len"
                                     << "sentence-start"
                                     << "180" << 0 << 3;
    QTest::newRow("sentence end before end") << "before"
                                             << "len"
                                             << "sentence-end"
                                             << "" << 0 << 0;
    QTest::newRow("line at 1") << "at"
                               << "1"
                               << "line-start"
                               << "180" << 0 << 3;
    QTest::newRow("line end at end") << "at"
                                     << "len"
                                     << "line-end"
                                     << "180" << 0 << 3;
    QTest::newRow("line after 0") << "after"
                                  << "0"
                                  << "line-start"
                                  << "" << 3 << 3;
}

void TestAtspi::textFieldAnswersEveryBoundary()
{
    QFETCH(QString, call);
    QFETCH(QString, offset);
    QFETCH(QString, boundary);
    const QJsonObject answer = textOf(AwayField, call, offset, boundary);
    QCOMPARE(answer.value(u"event").toString(), QStringLiteral("text"));
    QTEST(answer.value(u"text").toString(), "text");
    QTEST(answer.value(u"start").toInt(), "start");
    QTEST(answer.value(u"end").toInt(), "end");
}

QVariant TestAtspi::accessibilityStatus()
{
    QDBusMessage get =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    const QDBusMessage reply = m_session->connect(QStringLiteral("atspi-test-session")).call(get, QDBus::Block, WaitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

bool TestAtspi::setAccessibilityStatus(bool on)
{
    QDBusMessage set =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(on));
    const QDBusMessage reply = m_session->connect(QStringLiteral("atspi-test-session")).call(set, QDBus::Block, WaitMs);
    return reply.type() == QDBusMessage::ReplyMessage && accessibilityStatus() == QVariant(on);
}

QProcessEnvironment TestAtspi::programEnvironment() const
{
    QProcessEnvironment env = m_hostEnv;
    env.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
    env.remove(QStringLiteral("QT_ACCESSIBILITY"));
    env.remove(QString::fromLatin1(EngineSwitch));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.platform.info=true"));
    return env;
}

QString TestAtspi::foundInProgram(const QString &name)
{
    m_listener.send(QStringList{QStringLiteral("find-deep"), ProgramName, name}.join(u'\t'));
    return listenerLine(QStringLiteral("found")).value(u"role").toString();
}

void TestAtspi::pageIsReadableWhileAccessibilityIsOn()
{
    // On as a screen reader's session has it: the bus launcher, started with --a11y=1, says IsEnabled;
    // the program has none of Qt's variables to go by.
    QCOMPARE(accessibilityStatus(), QVariant(true));
    PageServer server;
    QVERIFY(server.start());
    e2e::Program program(server.url(), false);
    program.process().setProcessEnvironment(programEnvironment());
    QVERIFY(program.start());
    const auto stop = qScopeGuard([&] {
        program.process().terminate();
        program.process().waitForFinished(10000);
    });
    m_listener.send(QStringLiteral("app\t") + ProgramName);
    QCOMPARE(listenerLine(QStringLiteral("application")).value(u"name").toString(), ProgramName);
    QVERIFY(server.waitForRequest());

    // The page's heading, deep in the main window, as a screen reader reaches it.
    QTRY_COMPARE_WITH_TIMEOUT(foundInProgram(PageHeading), QStringLiteral("heading"), ProgramWaitMs);
    // The engine's switch is in the program's environment (which tells the next test's check works).
    QVERIFY(memoryHolds(program.pid(), EngineSwitch + "=1"));
    QVERIFY2(saysOnStderr(program, QStringLiteral("Accessibility is on")), qPrintable(program.stderrText()));
}

void TestAtspi::pageIsClosedWhileAccessibilityIsOff()
{
    // Off in the session, as it is without a screen reader; on again for whatever comes after.
    QVERIFY(setAccessibilityStatus(false));
    const auto restore = qScopeGuard([this] { setAccessibilityStatus(true); });
    PageServer server;
    QVERIFY(server.start());
    e2e::Program program(server.url(), false);
    program.process().setProcessEnvironment(programEnvironment());
    QVERIFY(program.start());
    const auto stop = qScopeGuard([&] {
        program.process().terminate();
        program.process().waitForFinished(10000);
    });
    // The engine asks for the page once it runs: by then the program has decided, and the engine has read
    // its switch.
    QVERIFY(server.waitForRequest());
    QVERIFY(!program.process().environment().join(u'\n').contains(QString::fromLatin1(EngineSwitch)));
    QVERIFY(!memoryHolds(program.pid(), EngineSwitch + "="));
    QVERIFY2(saysOnStderr(program, QStringLiteral("Accessibility is off")), qPrintable(program.stderrText()));
}

void TestAtspi::cleanupTestCase()
{
    // Every process the test started, the pop-ups' first, the session bus last.
    m_settings.stop();
    m_host.stop();
    m_listener.stop();
    m_registry.stop();
    m_launcher.stop();
    m_session.reset();
}

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--popup-host") == 0) return runPopupHost(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--settings-host") == 0) return runSettingsHost(argc, argv);
    QApplication app(argc, argv);
    TestAtspi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_atspi.moc"
