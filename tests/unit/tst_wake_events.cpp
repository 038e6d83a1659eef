// What tells the program to try its page again at once: the network coming back, and the machine
// waking up, as logind announces it on the system bus (here a private bus that stands in for it).
#include "platform/NetworkReachability.h"
#include "platform/SystemResume.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QNetworkInformation>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using Reachability = QNetworkInformation::Reachability;

class TestWakeEvents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void networkComingBack_data();
    void networkComingBack();
    void wakeUpFromSleep();

private:
    QProcess m_bus;
    QString m_address;
};

void TestWakeEvents::initTestCase()
{
    // The system bus is read from the environment the first time it is used: the private bus is set first.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    QVERIFY2(m_bus.waitForStarted(5000), "needs dbus-daemon");
    QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine() || (m_bus.waitForReadyRead(100) && m_bus.canReadLine()), 10000);
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
}

void TestWakeEvents::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("login1"));
    m_bus.terminate();
    m_bus.waitForFinished(5000);
}

void TestWakeEvents::networkComingBack_data()
{
    QTest::addColumn<Reachability>("before");
    QTest::addColumn<Reachability>("after");
    QTest::addColumn<bool>("back");
    QTest::newRow("disconnected to online") << Reachability::Disconnected << Reachability::Online << true;
    QTest::newRow("disconnected to local") << Reachability::Disconnected << Reachability::Local << true;
    QTest::newRow("unknown to online") << Reachability::Unknown << Reachability::Online << true;
    QTest::newRow("local to online") << Reachability::Local << Reachability::Online << true;
    QTest::newRow("site to online") << Reachability::Site << Reachability::Online << true;
    QTest::newRow("online to disconnected") << Reachability::Online << Reachability::Disconnected << false;
    QTest::newRow("online to local") << Reachability::Online << Reachability::Local << false;
    QTest::newRow("unknown to disconnected") << Reachability::Unknown << Reachability::Disconnected << false;
    QTest::newRow("online stays") << Reachability::Online << Reachability::Online << false;
}

void TestWakeEvents::networkComingBack()
{
    QFETCH(Reachability, before);
    QFETCH(Reachability, after);
    QFETCH(bool, back);
    QCOMPARE(platform::NetworkReachability::isComingBack(int(before), int(after)), back);
}

void TestWakeEvents::wakeUpFromSleep()
{
    // logind, as far as the program sees it.
    QDBusConnection login1 = QDBusConnection::connectToBus(m_address, QStringLiteral("login1"));
    QVERIFY(login1.isConnected());
    QVERIFY(login1.registerService(QStringLiteral("org.freedesktop.login1")));

    platform::SystemResume resume;
    QVERIFY(resume.listening());
    QSignalSpy resumed(&resume, &platform::SystemResume::resumed);
    const auto announce = [&](bool starting) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << starting;
        QVERIFY(login1.send(signal));
    };
    // Going to sleep is no wake-up; the wake-up after it is.
    announce(true);
    announce(false);
    QVERIFY(resumed.wait(10000));
    QCOMPARE(resumed.size(), 1);

    // The same signal from anybody else on the bus is not logind's.
    QDBusConnection other = QDBusConnection::connectToBus(m_address, QStringLiteral("other"));
    QDBusMessage fake =
        QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                   QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
    fake << false;
    QVERIFY(other.send(fake));
    announce(false); // logind's comes after it, on another connection: both have arrived once it has
    QVERIFY(resumed.wait(10000));
    QCOMPARE(resumed.size(), 2);
    QDBusConnection::disconnectFromBus(QStringLiteral("other"));
}

QTEST_GUILESS_MAIN(TestWakeEvents)

#include "tst_wake_events.moc"
