// Which session bus the program uses: the session's own, or none, never one it starts itself.
#include "platform/SessionBus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>

// Checks which D-Bus address SessionBus::addressFor() chooses from a given address and a runtime
// folder. addressFor() builds that folder with a "bus" entry of the kind its row names, then
// compares the result with the given address, the socket's escaped address or
// unreachableAddress(). The last test checks that this fallback points below /dev/null, where no
// socket can exist. No test connects to a bus.
class TestSessionBus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addressFor_data();
    void addressFor();
    void unreachableAddressFailsAtOnce();
};

void TestSessionBus::addressFor_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QString>("runtimeEntry"); // what "bus" in the runtime folder is
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QByteArray>("expected"); // "<socket>": the runtime folder's socket

    const QByteArray socket = QByteArrayLiteral("<socket>");
    const QByteArray none = platform::SessionBus::unreachableAddress();
    // The given address is returned as it is, even though the runtime folder has a usable socket.
    QTest::newRow("address given") << QByteArrayLiteral("unix:path=/run/user/1000/bus") << "socket"
                                   << "run" << QByteArrayLiteral("unix:path=/run/user/1000/bus");
    QTest::newRow("socket in runtime folder") << QByteArray() << "socket"
                                              << "run" << socket;
    // The blank and the percent sign in the folder name are both characters that the address has
    // to escape.
    QTest::newRow("folder name escaped") << QByteArray() << "socket"
                                         << "r u%n" << socket;
    QTest::newRow("no bus in runtime folder") << QByteArray() << ""
                                              << "run" << none;
    // The name alone is not enough: a file or a folder called "bus" leads to the unreachable
    // address, as a missing entry does.
    QTest::newRow("bus is a plain file") << QByteArray() << "file"
                                         << "run" << none;
    QTest::newRow("bus is a folder") << QByteArray() << "folder"
                                     << "run" << none;
    QTest::newRow("no runtime folder") << QByteArray() << "none"
                                       << "run" << none;
}

void TestSessionBus::addressFor()
{
    QFETCH(QByteArray, address);
    QFETCH(QString, runtimeEntry);
    QFETCH(QString, folderName);
    QFETCH(QByteArray, expected);

    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString runtime = base.filePath(folderName);
    QVERIFY(QDir().mkpath(runtime));
    const QString bus = runtime + QStringLiteral("/bus");
    QLocalServer server;
    if (runtimeEntry == QLatin1String("socket")) {
        // Listening creates the socket at this path. The server must live until the comparison, as
        // closing it removes the socket.
        QVERIFY(server.listen(bus));
    } else if (runtimeEntry == QLatin1String("file")) {
        QFile f(bus);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (runtimeEntry == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(bus));
    }
    // The percent sign is replaced first; the other way round, the % of each new %20 would be
    // escaped again. "r u%n" becomes "r%20u%25n".
    if (expected == "<socket>") {
        // A D-Bus address escapes the blank and the percent sign.
        expected = "unix:path=" + QFile::encodeName(bus).replace('%', "%25").replace(' ', "%20");
    }
    // For "none" the folder exists on disk, but an empty string is passed, as when no runtime
    // folder is known.
    QCOMPARE(platform::SessionBus::addressFor(address, runtimeEntry == QLatin1String("none") ? QString() : runtime),
             expected);
}

void TestSessionBus::unreachableAddressFailsAtOnce()
{
    // No one can make the path: its parent is a device file, not a folder.
    const QByteArray address = platform::SessionBus::unreachableAddress();
    QVERIFY(address.startsWith("unix:path=/dev/null/"));
    // The address is unreachable only as long as /dev/null exists and is not a folder, so both are
    // checked on the machine that runs the test.
    QVERIFY(QFileInfo(QStringLiteral("/dev/null")).exists());
    QVERIFY(!QFileInfo(QStringLiteral("/dev/null")).isDir());
}

QTEST_GUILESS_MAIN(TestSessionBus)
#include "tst_session_bus.moc"
