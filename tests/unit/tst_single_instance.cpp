// One instance per user: the lock, its directory, and the request a later start sends to the running one.
// The binary re-executes itself to play the other process (see main()).
#include "platform/SingleInstance.h"

#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using platform::SingleInstance;

namespace {

// Used as the group id as well, both for the directory given away below and in connectAs().
constexpr uid_t OtherUser = 65534; // nobody

// A later start: 0 when the running instance acknowledged, 1 when it did not, 2 when it became primary.
int runSecondary(const QString &key, int timeoutMs)
{
    SingleInstance instance(key);
    if (instance.tryBecomePrimary()) return 2;
    // Printed after the lock was refused and before the request is sent, so a parent that reads
    // this line knows which point the child has reached.
    std::fputs("waiting\n", stdout);
    // A pipe is block-buffered; without the flush the line would reach the parent only when the
    // child exits.
    std::fflush(stdout);
    return instance.notifyPrimary(timeoutMs, qgetenv("XDG_ACTIVATION_TOKEN")) ? 0 : 1;
}

// Takes the lock and idles until it is killed.
int runPrimary(const QString &key)
{
    SingleInstance instance(key);
    if (!instance.tryBecomePrimary()) return 2;
    // Written once the lock is held, so the parent can rely on it being taken as soon as it reads
    // the line. The flush is needed because exec() below keeps the process alive.
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// Sends the request as another user: 0 when acknowledged, 1 when dropped, 3 when it could not connect at all.
int connectAs(uid_t uid, const QString &path)
{
    // The order matters: once setuid() has given up root, the process may no longer change its
    // groups. Code 4 keeps a failed switch apart from a dropped request.
    if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) return 4;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(5000)) return 3;
    socket.write("show\n");
    // No event loop runs here, so the waiting calls are what actually move the data.
    socket.waitForBytesWritten(5000);
    // The three bytes of the answer may arrive in pieces. The loop ends when they are there, or
    // when a wait fails through a timeout or a closed connection.
    while (socket.bytesAvailable() < 3 && socket.waitForReadyRead(5000)) {
    }
    return socket.readAll() == "ok\n" ? 0 : 1;
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

mode_t modeOf(const QString &path)
{
    struct stat st = {};
    // lstat() looks at a symlink itself instead of its target. The mask drops the file type bits
    // and keeps the permissions; a path that cannot be read gives 0.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void keyFor_data();
    void keyFor();
    void userDirectory_data();
    void userDirectory();
    void lockIsExclusiveWithinProcess();
    void laterStartActivatesPrimary_data();
    void laterStartActivatesPrimary();
    void killedPrimaryDoesNotBlock();
    void malformedRequestsAreDropped_data();
    void malformedRequestsAreDropped();
    void activationTokenIsHandedOver_data();
    void activationTokenIsHandedOver();
    void otherUsersAreDropped();

private:
    // A fresh key per call gives a test its own lock and socket in the shared runtime directory,
    // so no test meets leftovers of another. Child processes get the key as an argument.
    QString uniqueKey() { return u"velmora-alarm-test-"_s + QString::number(++m_keys); }
    void startChild(QProcess &child, const QStringList &arguments);

    QTemporaryDir m_tmp;
    QString m_runtime;
    int m_keys = 0;
};

void TestSingleInstance::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // Never the user's real runtime directory: a running program there must not meet the tests.
    m_runtime = m_tmp.filePath(u"run"_s);
    QVERIFY(QDir().mkdir(m_runtime));
    // mkdir() alone leaves the mode to the umask, and a runtime directory open to others is
    // refused, as the userDirectory rows show.
    QVERIFY(setMode(m_runtime, 0700));
    // Child processes inherit this variable, so they look for the lock and socket in the same
    // place as the test.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
}

void TestSingleInstance::startChild(QProcess &child, const QStringList &arguments)
{
    // The child's errors go straight to the test's own output, while its standard output stays
    // readable for the "waiting" and "ready" lines.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QVERIFY(child.waitForStarted());
}

void TestSingleInstance::keyFor_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("trailing slash") << u"app"_s << u"app/"_s << true;
    // The path climbs out of "other" again and ends in "app", so it must give the same key as the
    // plain name.
    QTest::newRow("dot segments") << u"app"_s << u"other/../app/."_s << true;
    QTest::newRow("symlink") << u"app"_s << u"link"_s << true;
    QTest::newRow("other folder") << u"app"_s << u"other"_s << false;
    // Nothing exists at this path, so there is no real folder to resolve. The two spellings must
    // agree all the same.
    QTest::newRow("folder not there") << u"gone"_s << u"gone/"_s << true;
}

void TestSingleInstance::keyFor()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkdir(u"app"_s));
    QVERIFY(QDir(base.path()).mkdir(u"other"_s));
    QVERIFY(QFile::link(base.filePath(u"app"_s), base.filePath(u"link"_s)));

    const QString keyA = SingleInstance::keyFor(base.filePath(a));
    const QString keyB = SingleInstance::keyFor(base.filePath(b));
    QCOMPARE(keyA == keyB, same);
    // It becomes a file name and part of a socket path, which is limited to 107 bytes.
    static const QRegularExpression safe(u"^velmora-alarm-[0-9a-f]{16}$"_s);
    // A prefix of 14 characters and 16 hex digits make 30, which leaves 77 bytes for the directory
    // and any suffix.
    QVERIFY2(safe.match(keyA).hasMatch(), qPrintable(keyA));
}

void TestSingleInstance::userDirectory_data()
{
    QTest::addColumn<QString>("runtime");  // private, open, missing, none
    QTest::addColumn<QString>("fallback"); // absent, private, open, foreign, symlink, file
    QTest::addColumn<QString>("chosen");   // runtime, fallback, none
    QTest::newRow("private runtime directory") << u"private"_s << u"absent"_s << u"runtime"_s;
    // The fallback does not exist beforehand in this row, so userDirectory() has to create it,
    // with mode 0700.
    QTest::newRow("runtime directory open to others") << u"open"_s << u"absent"_s << u"fallback"_s;
    QTest::newRow("runtime directory missing") << u"missing"_s << u"private"_s << u"fallback"_s;
    QTest::newRow("no runtime directory") << u"none"_s << u"absent"_s << u"fallback"_s;
    // An existing directory with mode 0755 is refused rather than tightened; the result is no
    // directory at all.
    QTest::newRow("fallback open to others") << u"none"_s << u"open"_s << u"none"_s;
    QTest::newRow("fallback of another user") << u"none"_s << u"foreign"_s << u"none"_s;
    QTest::newRow("fallback is a symlink") << u"none"_s << u"symlink"_s << u"none"_s;
    QTest::newRow("fallback is a file") << u"none"_s << u"file"_s << u"none"_s;
}

void TestSingleInstance::userDirectory()
{
    QFETCH(QString, runtime);
    QFETCH(QString, fallback);
    QFETCH(QString, chosen);
    if (fallback == u"foreign"_s && ::geteuid() != 0) QSKIP("giving a directory to another user needs root");

    QTemporaryDir base;
    // An empty path stands for an unset variable. "missing" gives a path too, but the directory is
    // not created.
    const QString runtimeDir = runtime == u"none"_s ? QString() : base.filePath(u"run"_s);
    if (runtime == u"private"_s || runtime == u"open"_s) {
        QVERIFY(QDir(base.path()).mkdir(u"run"_s));
        QVERIFY(setMode(runtimeDir, runtime == u"private"_s ? 0700 : 0755));
    }
    // Must be the same name that userDirectory() builds from the user id under the base path;
    // otherwise the prepared entry would not be the one it examines.
    const QString fallbackDir = base.filePath(u"velmora-alarm-"_s + QString::number(::getuid()));
    if (fallback == u"private"_s || fallback == u"open"_s || fallback == u"foreign"_s) {
        QVERIFY(QDir().mkdir(fallbackDir));
        // The foreign directory gets 0700 as well, so its owner is the one thing wrong with it.
        QVERIFY(setMode(fallbackDir, fallback == u"open"_s ? 0755 : 0700));
        if (fallback == u"foreign"_s)
            QVERIFY(::chown(QFile::encodeName(fallbackDir).constData(), OtherUser, OtherUser) == 0);
    } else if (fallback == u"symlink"_s) {
        QVERIFY(QDir(base.path()).mkdir(u"elsewhere"_s));
        // The link's target is private and owned by the user, so a refusal can come only from the
        // link.
        QVERIFY(setMode(base.filePath(u"elsewhere"_s), 0700));
        QVERIFY(QFile::link(base.filePath(u"elsewhere"_s), fallbackDir));
    } else if (fallback == u"file"_s) {
        QFile file(fallbackDir);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QString why;
    const QString dir = SingleInstance::userDirectory(runtimeDir, base.path(), &why);
    if (chosen == u"runtime"_s) {
        QCOMPARE(dir, runtimeDir);
        // When the runtime directory is good, the fallback must not even be created.
        QVERIFY(!QFileInfo::exists(fallbackDir));
    } else if (chosen == u"fallback"_s) {
        QCOMPARE(dir, fallbackDir);
        // isDir() follows links, so the second test is needed to rule out a link to a directory.
        QVERIFY(QFileInfo(fallbackDir).isDir() && !QFileInfo(fallbackDir).isSymLink());
        QCOMPARE(modeOf(fallbackDir), mode_t(0700));
    } else {
        QCOMPARE(dir, QString());
        // A refusal has to come with a reason, as the empty path alone does not say what was
        // wrong.
        QVERIFY(!why.isEmpty());
    }
}

void TestSingleInstance::lockIsExclusiveWithinProcess()
{
    // flock belongs to the open file description, so two objects in one process exclude each other too.
    const QString key = uniqueKey();
    // Held by pointer so that the first instance can be destroyed in the middle of the test.
    auto first = std::make_unique<SingleInstance>(key);
    SingleInstance second(key);
    QVERIFY(first->tryBecomePrimary());
    QVERIFY(!second.tryBecomePrimary());
    // Losing the lock to a running instance is a normal result and leaves the error text empty.
    QCOMPARE(second.errorString(), QString());
    QVERIFY(!second.isPrimary());
    QCOMPARE(QFileInfo(first->lockFilePath()).path(), m_runtime);
    QVERIFY(QFileInfo::exists(first->serverPath()));

    first.reset();
    // Checked before the second object tries again, so the missing socket file is the work of the
    // first one's destructor. The lock must be free as well for the last line to succeed.
    QVERIFY(!QFileInfo::exists(second.serverPath()));
    QVERIFY(second.tryBecomePrimary());
}

void TestSingleInstance::laterStartActivatesPrimary_data()
{
    QTest::addColumn<bool>("primaryStarting");
    QTest::newRow("primary running") << false;
    QTest::newRow("primary still starting") << true;
}

void TestSingleInstance::laterStartActivatesPrimary()
{
    QFETCH(bool, primaryStarting);
    const QString key = uniqueKey();
    SingleInstance primary(key);
    QSignalSpy activations(&primary, &SingleInstance::activationRequested);
    QProcess later;

    if (primaryStarting) {
        {
            // Holds the lock the way a primary does between taking it and listening.
            const int fd =
                ::open(QFile::encodeName(primary.lockFilePath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            // The descriptor is close-on-exec. A flock lasts while any copy of the description is
            // open, so a child that inherited it would keep the lock after the test had let go.
            QVERIFY(fd >= 0);
            // Releases the lock at the end of the inner block. The primary opens its own
            // description and would be refused if this one were still open.
            auto closeLock = qScopeGuard([fd] { ::close(fd); });
            QVERIFY(::flock(fd, LOCK_EX | LOCK_NB) == 0);
            startChild(later, {u"--secondary"_s, key, u"30000"_s});
            QTRY_VERIFY(later.canReadLine());
            // This line proves that the later start found the lock taken while nobody was
            // listening yet. Its request must keep trying until the primary's socket appears.
            QCOMPARE(later.readLine(), "waiting\n"_ba);
        }
        QVERIFY(primary.tryBecomePrimary());
    } else {
        QVERIFY(primary.tryBecomePrimary());
        startChild(later, {u"--secondary"_s, key, u"30000"_s});
    }

    // QTRY_COMPARE keeps the event loop turning, and the primary in this process needs that to
    // accept and answer the request. A blocking wait for the child would starve it.
    QTRY_COMPARE(later.state(), QProcess::NotRunning);
    QCOMPARE(later.exitStatus(), QProcess::NormalExit);
    QCOMPARE(later.exitCode(), 0);
    // One later start gives one activation, even when it had to wait for the primary to listen.
    QCOMPARE(activations.count(), 1);
}

void TestSingleInstance::killedPrimaryDoesNotBlock()
{
    const QString key = uniqueKey();
    QProcess crashed;
    startChild(crashed, {u"--primary"_s, key});
    QTRY_VERIFY(crashed.canReadLine());
    QCOMPARE(crashed.readLine(), "ready\n"_ba);

    SingleInstance next(key);
    QVERIFY(!next.tryBecomePrimary());
    // kill() ends the process without running destructors: the kernel releases the lock, but the
    // socket file stays behind.
    crashed.kill();
    QVERIFY(crashed.waitForFinished());
    QVERIFY2(QFileInfo::exists(next.serverPath()), "a killed primary leaves its socket file");

    // Taking over has to succeed despite the stale socket file; the request below shows that the
    // new primary really listens at that path.
    QVERIFY(next.tryBecomePrimary());
    QSignalSpy activations(&next, &SingleInstance::activationRequested);
    QProcess later;
    startChild(later, {u"--secondary"_s, key, u"30000"_s});
    QTRY_COMPARE(later.state(), QProcess::NotRunning);
    QCOMPARE(later.exitCode(), 0);
    QCOMPARE(activations.count(), 1);
}

void TestSingleInstance::malformedRequestsAreDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("another word") << "hide\n"_ba;
    QTest::newRow("upper case") << "SHOW\n"_ba;
    // Starts with the valid word, but the whole line has to match.
    QTest::newRow("no end of line") << "showshow\n"_ba;
    QTest::newRow("empty line") << "\n"_ba;
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end: three odd bytes, "show" and the line end make 8.
    QTest::newRow("binary") << QByteArray("\0\xff\x01show\n", 8);
    QTest::newRow("empty token") << "show \n"_ba;
    QTest::newRow("two tokens") << "show a b\n"_ba;
    QTest::newRow("control character") << "show a\x01\n"_ba;
    // Has no line end and is 13 bytes longer than MaxTokenSize, while the longest valid request is
    // 6 longer: "show ", the token and the line end. The primary must drop it without waiting for
    // a line end.
    QTest::newRow("endless") << "show "_ba + QByteArray(SingleInstance::MaxTokenSize + 8, 'x');
}

void TestSingleInstance::malformedRequestsAreDropped()
{
    QFETCH(QByteArray, bytes);
    SingleInstance primary(uniqueKey());
    QVERIFY(primary.tryBecomePrimary());
    QSignalSpy activations(&primary, &SingleInstance::activationRequested);

    QLocalSocket garbage;
    garbage.connectToServer(primary.serverPath());
    QVERIFY(garbage.waitForConnected());
    garbage.write(bytes);
    // The drop is seen from the client's side: the primary closes the connection and, as the next
    // line checks, sends nothing first.
    QTRY_COMPARE(garbage.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(garbage.readAll(), QByteArray());
    QCOMPARE(activations.count(), 0);

    // The primary still answers, once per request, and ignores what follows the request.
    QLocalSocket request;
    request.connectToServer(primary.serverPath());
    QVERIFY(request.waitForConnected());
    // Two requests in one write: the first is answered and the connection closed, so the second
    // must not add another "ok" or activation.
    request.write("show\nshow\n");
    QTRY_COMPARE(request.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(request.readAll(), "ok\n"_ba);
    QCOMPARE(activations.count(), 1);
}

void TestSingleInstance::activationTokenIsHandedOver_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QByteArray() << QString();
    QTest::newRow("a compositor's token") << "kwin-12_ab.CD:9"_ba << u"kwin-12_ab.CD:9"_s;
    QTest::newRow("with a space") << "a b"_ba << QString();
    // Passed on as it is, this token would end the request line early and turn its rest into a
    // second line.
    QTest::newRow("with a line end") << "a\nshow"_ba << QString();
    QTest::newRow("not ASCII") << "t\xc3\xbc"_ba << QString();
    QTest::newRow("too long") << QByteArray(SingleInstance::MaxTokenSize + 1, 'x') << QString();
    // Together with the row above this fixes the limit: MaxTokenSize bytes pass whole, one more
    // and the token is left out, not shortened.
    QTest::newRow("longest") << QByteArray(SingleInstance::MaxTokenSize, 'x')
                             << QString(SingleInstance::MaxTokenSize, u'x');
}

void TestSingleInstance::activationTokenIsHandedOver()
{
    QFETCH(QByteArray, token);
    QFETCH(QString, expected);
    const QString key = uniqueKey();
    SingleInstance primary(key);
    QVERIFY(primary.tryBecomePrimary());
    QSignalSpy activations(&primary, &SingleInstance::activationRequested);
    QProcess later;
    // Starts from the test's own environment so that the child keeps the private runtime
    // directory; just the token is replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_ACTIVATION_TOKEN"_s, QString::fromLatin1(token));
    later.setProcessEnvironment(environment);
    startChild(later, {u"--secondary"_s, key, u"30000"_s});
    QTRY_COMPARE(later.state(), QProcess::NotRunning);
    QCOMPARE(later.exitCode(), 0);
    QCOMPARE(activations.count(), 1);
    // A token that cannot be handed over whole is left out; the window still comes.
    QCOMPARE(activations.at(0).at(0).toString(), expected);
}

void TestSingleInstance::otherUsersAreDropped()
{
    if (::geteuid() != 0) QSKIP("connecting as another user needs root");
    SingleInstance primary(uniqueKey());
    QVERIFY(primary.tryBecomePrimary());
    QSignalSpy activations(&primary, &SingleInstance::activationRequested);

    // Opens the filesystem's barrier so that only the peer check stands in the other user's way.
    auto restore = qScopeGuard([this] {
        setMode(m_runtime, 0700);
        setMode(m_tmp.path(), 0700);
    });
    // 0711 lets others pass through a directory without listing it, which is enough to reach a
    // known path inside.
    QVERIFY(setMode(m_tmp.path(), 0711));
    QVERIFY(setMode(m_runtime, 0711));
    // Connecting to a socket file needs write permission on it.
    QVERIFY(setMode(primary.serverPath(), 0777));

    QProcess other;
    startChild(other, {u"--connect-as"_s, QString::number(OtherUser), primary.serverPath()});
    QTRY_COMPARE(other.state(), QProcess::NotRunning);
    QCOMPARE(other.exitCode(), 1); // connected, then dropped without an answer
    QCOMPARE(activations.count(), 0);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The roles are handled before the test object exists, so a child creates no temporary
    // directory of its own and Qt Test never sees these arguments. The counts include the program
    // name.
    if (args.size() == 4 && args.at(1) == u"--secondary"_s) return runSecondary(args.at(2), args.at(3).toInt());
    if (args.size() == 3 && args.at(1) == u"--primary"_s) return runPrimary(args.at(2));
    if (args.size() == 4 && args.at(1) == u"--connect-as"_s) return connectAs(uid_t(args.at(2).toUInt()), args.at(3));
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_single_instance.moc"
