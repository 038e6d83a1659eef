// The package unpacked into a folder of its own and its program started by the menu entry's command, with
// a home of the test's: it shows its window, reads settings.dat from $XDG_CONFIG_HOME/velmora-alarm/,
// keeps its cache under $XDG_CACHE_HOME/velmora-alarm/, finds its dictionaries and sound in its data
// folder (or the user's own sound), reads nothing from the build tree and writes nothing beside itself.
#include "PackageSupport.h"

#include "e2e/ProgramHarness.h"

#include <QDirIterator>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <csignal>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// A help-desk page with a reply box (spell-checked) that logs whatever notice the test hands out.
class HelpDesk : public QTcpServer {
public:
    QStringList requests; // the paths asked for, in order
    QByteArray pending;   // the next notice; given to the page once

    HelpDesk()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QUrl url() const { return QUrl(u"http://127.0.0.1:%1/"_s.arg(serverPort())); }
    bool noticeTaken() const { return pending.isEmpty(); }

private:
    void answer(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        const QByteArray path = buffer.split(' ').value(1);
        m_buffers.remove(s);
        requests.append(QString::fromUtf8(path));
        QByteArray body;
        QByteArray type = "text/plain; charset=utf-8";
        if (path == "/") {
            type = "text/html; charset=utf-8";
            body = R"(<!doctype html><html lang="tr"><head><meta charset="utf-8"><title>Destek</title></head>
<body><textarea id="yanit" autofocus spellcheck="true">Merhaba, talebiniz alindi.</textarea>
<script>
document.getElementById('yanit').focus();
setInterval(function () {
  fetch('/notice', {cache: 'no-store'}).then(function (r) { return r.text(); })
    .then(function (t) { if (t) console.log(t); });
}, 250);
</script></body></html>)";
        } else if (path.startsWith("/notice")) {
            body = std::exchange(pending, QByteArray());
        }
        s->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nCache-Control: no-store\r\nConnection: close\r\n" +
                 "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Every file under root with its size and modification time.
QStringList snapshot(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        entries.append(
            info.filePath().mid(root.size()) +
            (info.isDir() ? u"/"_s : u" %1 %2"_s.arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch())));
    }
    entries.sort();
    return entries;
}

// The process and all its descendants (the web engine's helper processes).
QList<qint64> processTree(qint64 top)
{
    QHash<qint64, qint64> parents;
    for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid) continue;
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        parents.insert(pid, text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong());
    }
    QList<qint64> tree{top};
    for (qsizetype i = 0; i < tree.size(); ++i)
        for (auto it = parents.cbegin(); it != parents.cend(); ++it)
            if (it.value() == tree.at(i)) tree.append(it.key());
    return tree;
}

QStringList openFiles(const QString &proc)
{
    QStringList files;
    for (const QFileInfo &fd :
         QDir(proc + u"/fd"_s).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        files << fd.symLinkTarget();
    return files;
}

// The files a process holds open or has mapped.
QStringList filesOf(qint64 pid)
{
    QStringList files;
    const QString proc = u"/proc/%1"_s.arg(pid);
    files << QFileInfo(proc + u"/exe"_s).symLinkTarget() << QFileInfo(proc + u"/cwd"_s).symLinkTarget()
          << openFiles(proc);
    QFile maps(proc + u"/maps"_s);
    if (maps.open(QIODevice::ReadOnly))
        for (const QByteArray &line : maps.readAll().split('\n'))
            if (const qsizetype slash = line.indexOf(" /"); slash >= 0) files << QString::fromUtf8(line.mid(slash + 1));
    files.removeAll(QString());
    return files;
}

// A wave file of silence, in the format of the program's own sound.
QByteArray silentWave()
{
    const quint32 samples = 22050, bytes = samples * 2;
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + bytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(44100) << quint32(88200) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << bytes;
    return wav + QByteArray(int(bytes), '\0');
}

QString notice(const QString &title)
{
    return uR"({"ntype":0,"ntitle":"%1","nmsg":"zil","nsound":true})"_s.arg(title);
}

} // namespace

class TestInstalled : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void startsFromTheMenuEntry();
    void readsSettingsFromConfigHome();
    void keepsCacheInCacheHome();
    void findsItsDictionaries();
    void playsItsSoundOrTheUsersOwn();
    void readsNothingFromTheBuildTree();
    void secondStartShowsTheFirst();
    void endsAndLeftItsFolderAlone();
    void cleanupTestCase();

private:
    QString configDir() const { return m_home.path() + u"/ayarlar/velmora-alarm"_s; }
    QString cacheDir() const { return m_home.path() + u"/kasa/velmora-alarm"_s; }
    QString dataDir() const { return m_package.path(u"usr/share/velmora-alarm"_s); }
    QProcessEnvironment environment() const;
    // Whether the pop-up of the notice title shows.
    bool popupShown(const QString &title);
    // The loud samples recorded while the notice title played. Its silence is known once a later
    // notice, marker, played after restore() has put a sound back, is heard: what came before marker's
    // notice is title's. -1 when a pop-up or the marker's sound did not come.
    int loudOfNotice(const QString &title, const std::function<void()> &restore = {}, const QString &marker = {});

    package::Unpacked m_package;
    QTemporaryDir m_home;
    HelpDesk m_server;
    e2e::X11 m_x;
    e2e::SoundSink m_sink;
    QStringList m_before; // the unpacked tree before the program ran
    QProcess m_program;
    QString m_command; // the menu entry's command, as the shell finds it
};

QProcessEnvironment TestInstalled::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, m_home.path());
    env.insert(u"XDG_CONFIG_HOME"_s, m_home.path() + u"/ayarlar"_s);
    env.insert(u"XDG_CACHE_HOME"_s, m_home.path() + u"/kasa"_s);
    env.insert(u"PATH"_s, m_package.path(u"usr/bin"_s) + u':' + env.value(u"PATH"_s));
    env.insert(u"LANG"_s, u"tr_TR.UTF-8"_s);
    env.insert(u"LC_ALL"_s, u"tr_TR.UTF-8"_s);
    env.insert(u"PULSE_SINK"_s, m_sink.name());
    for (const QString &name : {u"XDG_DATA_HOME"_s, u"QTWEBENGINE_DICTIONARIES_PATH"_s, u"LANGUAGE"_s})
        env.remove(name);
    return env;
}

void TestInstalled::initTestCase()
{
    QVERIFY(m_x.ok());
    QVERIFY(m_sink.ok());
    QVERIFY2(m_package.ok(), qPrintable(package::packageFile()));
    QVERIFY(m_server.isListening());
    QVERIFY(QDir().mkpath(configDir()));
    QFile settings(configDir() + u"/settings.dat"_s);
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("\xEF\xBB\xBFPROGRAM_ANASAYFA=" + m_server.url().toString().toUtf8() + "\r\nPROGRAM_KISAYOL=V\r\n");
    settings.close();
    m_before = snapshot(m_package.root());
}

void TestInstalled::startsFromTheMenuEntry()
{
    const QHash<QString, QString> entry =
        package::desktopEntry(m_package.path(u"usr/share/applications/"_s + package::desktopId() + u".desktop"_s));
    const QStringList exec = entry.value(u"Exec"_s).split(u' ', Qt::SkipEmptyParts);
    QVERIFY(!exec.isEmpty());
    m_command = QStandardPaths::findExecutable(exec.first(), environment().value(u"PATH"_s).split(u':'));
    QCOMPARE(m_command, m_package.path(u"usr/bin/velmora-alarm"_s));

    m_program.setProcessEnvironment(environment());
    m_program.setWorkingDirectory(m_home.path());
    m_program.start(m_command, exec.mid(1));
    QVERIFY(m_program.waitForStarted(10000));
    QVERIFY(m_x.waitForOneWindow(m_program.processId(), e2e::MainCaption, 30000));
    const quint32 window = m_x.windowsOf(m_program.processId(), e2e::MainCaption).value(0).id;
    QTRY_VERIFY_WITH_TIMEOUT(m_x.isViewable(window), 10000);
    // Docks group the window with the menu entry by its class.
    const QString wmClass = e2e::runTool(u"xprop"_s, {u"-id"_s, QString::number(window), u"WM_CLASS"_s});
    QVERIFY2(wmClass.trimmed().endsWith(u", \""_s + entry.value(u"StartupWMClass"_s) + u'"'), qPrintable(wmClass));
}

void TestInstalled::readsSettingsFromConfigHome()
{
    // The home address is only in $XDG_CONFIG_HOME/velmora-alarm/settings.dat.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests.contains(u"/"_s), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests.count(u"/notice"_s) >= 2, 15000); // the page runs
    QTRY_VERIFY_WITH_TIMEOUT(!m_x.hotKeyFree('v'), 10000);                       // PROGRAM_KISAYOL from the same file
}

void TestInstalled::keepsCacheInCacheHome()
{
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(cacheDir() + u"/Cookies"_s), 30000);
    QVERIFY(QFileInfo::exists(cacheDir() + u"/Local Storage"_s));
    QVERIFY(!QFileInfo::exists(m_package.path(u"usr/bin/cache"_s)));
    QVERIFY(!QFileInfo::exists(configDir() + u"/cache"_s));
}

void TestInstalled::findsItsDictionaries()
{
    const QString dictionary = dataDir() + u"/qtwebengine_dictionaries/tr-TR.bdic"_s;
    if (!QFileInfo::exists(dictionary)) QSKIP("the build has no Turkish dictionary (hunspell-tr)");
    // The focused reply box makes the engine open the language's dictionary.
    QTRY_VERIFY_WITH_TIMEOUT(filesOf(m_program.processId()).contains(dictionary), 30000);
    QVERIFY(!QString::fromUtf8(m_program.readAllStandardError()).contains(u"Could not load dictionary"_s));
}

bool TestInstalled::popupShown(const QString &title)
{
    return QTest::qWaitFor([&] { return !m_x.windowsOf(m_program.processId(), title + u" - zil"_s).isEmpty(); }, 20000);
}

int TestInstalled::loudOfNotice(const QString &title, const std::function<void()> &restore, const QString &marker)
{
    m_sink.startRecording();
    const auto stop = qScopeGuard([this] { m_sink.stopRecording(); });
    m_server.pending = notice(title).toUtf8();
    if (!popupShown(title)) return -1;
    // A sound that was heard has ended once the last fifth of a second is quiet: nothing of it reaches the
    // next recording.
    const auto heardToItsEnd = [this](qsizetype from) {
        return QTest::qWaitFor(
            [&] {
                return m_sink.loudSince(from) > 1000 &&
                       m_sink.loudSince(std::max<qsizetype>(from, m_sink.samples() - 44100 / 5)) == 0;
            },
            20000);
    };
    if (marker.isEmpty()) return heardToItsEnd(0) ? m_sink.loudSince(0) : 0;
    if (restore) restore();
    // The marker's sound starts with its pop-up, before the window manager lists the pop-up: what was
    // recorded before the marker was given is title's.
    const qsizetype mark = m_sink.samples();
    m_server.pending = notice(marker).toUtf8();
    if (!popupShown(marker)) return -1;
    if (!heardToItsEnd(mark)) return -1;
    return m_sink.loudSince(0) - m_sink.loudSince(mark);
}

void TestInstalled::playsItsSoundOrTheUsersOwn()
{
    // The installed sound, from the data folder. The first sound of a run opens the audio stream, which
    // takes a while on a busy machine.
    const int loud = loudOfNotice(u"Kurulu"_s);
    QVERIFY2(loud > 1000, qPrintable(QString::number(loud)));

    // The user's own comes first: here, silence; the installed one is heard again once it is gone.
    const QString own = configDir() + u"/notify.wav"_s;
    QFile wav(own);
    QVERIFY(wav.open(QIODevice::WriteOnly));
    wav.write(silentWave());
    wav.close();
    QCOMPARE(loudOfNotice(
                 u"Kendi"_s, [&] { QVERIFY(QFile::remove(own)); }, u"Kurulu 2"_s),
             0);

    // Neither the user's nor the installed one: nothing, from anywhere else (the build tree has one).
    const QString installed = dataDir() + u"/notify.wav"_s;
    const QString aside = m_home.path() + u"/notify.wav.aside"_s;
    QVERIFY(QFile::rename(installed, aside)); // keeps its time stamp for the final comparison
    QCOMPARE(loudOfNotice(
                 u"Yok"_s, [&] { QVERIFY(QFile::rename(aside, installed)); }, u"Kurulu 3"_s),
             0);
}

void TestInstalled::readsNothingFromTheBuildTree()
{
    const QString source = QDir(QStringLiteral(VELMORA_SOURCE_DIR)).canonicalPath() + u'/';
    const QString build = QDir(QStringLiteral(VELMORA_BIN_DIR "/..")).canonicalPath() + u'/';
    const QList<qint64> tree = processTree(m_program.processId());
    QVERIFY2(tree.size() > 1, "the web engine's helper processes"); // they are looked at too
    // What the test runner left open for this test (its log in the build tree) the program inherits.
    const QStringList inherited = openFiles(u"/proc/self"_s);
    for (qint64 pid : tree)
        for (const QString &file : filesOf(pid))
            if (!inherited.contains(file))
                QVERIFY2(!file.startsWith(source) && !file.startsWith(build),
                         qPrintable(u"%1: %2"_s.arg(pid).arg(file)));
}

void TestInstalled::secondStartShowsTheFirst()
{
    // The same user's second start hands over to the running program and ends.
    QProcess second;
    second.setProcessEnvironment(environment());
    second.setWorkingDirectory(m_home.path());
    second.start(m_command, {});
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(m_program.state(), QProcess::Running);
    QCOMPARE(m_x.windowsOf(m_program.processId(), e2e::MainCaption).size(), 1);
}

void TestInstalled::endsAndLeftItsFolderAlone()
{
    ::kill(pid_t(m_program.processId()), SIGTERM);
    QVERIFY(m_program.waitForFinished(30000));
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
    QCOMPARE(snapshot(m_package.root()), m_before);
    QVERIFY(QFileInfo(configDir() + u"/settings.dat"_s).isFile());
}

void TestInstalled::cleanupTestCase()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(10000);
    }
}

QTEST_MAIN(TestInstalled)
#include "tst_installed.moc"
