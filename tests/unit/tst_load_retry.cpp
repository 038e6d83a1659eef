// The main page's retries of failed loads: the growing pause, the errors that are tried again and
// those that are not, what ends the tries, the tries at once, and the error page's line.
#include "ManualRetryClock.h"
#include "navigation/LoadRetry.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using navigation::LoadRetry;

namespace {

const QUrl Home(QStringLiteral("http://127.0.0.1:8765/"));
const QUrl Other(QStringLiteral("http://127.0.0.1:8765/operator/live"));
constexpr int Refused = -102;

struct Rig {
    std::shared_ptr<ManualRetryClockState> clock = std::make_shared<ManualRetryClockState>();
    bool stopping = false;
    LoadRetry retry{[this] { return stopping; }, std::make_unique<ManualRetryClock>(clock)};
    QSignalSpy tries{&retry, &LoadRetry::retryRequested};

    // The waiting try fires and its load starts (and fails with code, unless 1).
    void tryAndFail(int code = Refused)
    {
        QVERIFY(fireWaitingTry(*clock));
        retry.loadStarted(tries.last().at(0).toUrl());
        retry.loadFailed(tries.last().at(0).toUrl(), code);
    }
};

} // namespace

class TestLoadRetry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pauseGrowsToAMinute_data();
    void pauseGrowsToAMinute();
    void errorsTriedAgain_data();
    void errorsTriedAgain();
    void tryReloadsTheFailedAddress();
    void successEndsTheTries();
    void loadOfAnotherAddressEndsTheTries();
    void loadOfTheSameAddressTakesTheWaitingTrysPlace();
    void nothingWhileTheProgramEnds();
    void tryNowAfterAShortPause();
    void nextTryLine_data();
    void nextTryLine();
    void realTimerTries();
};

void TestLoadRetry::pauseGrowsToAMinute_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("seconds");
    QTest::newRow("first") << 1 << 2;
    QTest::newRow("second") << 2 << 5;
    QTest::newRow("third") << 3 << 10;
    QTest::newRow("fourth") << 4 << 20;
    QTest::newRow("fifth") << 5 << 40;
    QTest::newRow("sixth") << 6 << 60;
    QTest::newRow("seventh") << 7 << 60;
    QTest::newRow("twentieth") << 20 << 60;
}

void TestLoadRetry::pauseGrowsToAMinute()
{
    QFETCH(int, failures);
    QFETCH(int, seconds);
    QCOMPARE(LoadRetry::pauseAfter(failures), std::chrono::seconds(seconds));

    // The same, failing for real, with the time each try is announced for.
    Rig rig;
    QDateTime next = rig.retry.loadFailed(Home, Refused);
    for (int i = 1; i < failures; ++i) {
        rig.tryAndFail();
        next = rig.retry.nextTry();
    }
    QCOMPARE(rig.retry.failures(), failures);
    QCOMPARE(rig.clock->delay, std::chrono::milliseconds(std::chrono::seconds(seconds)));
    QCOMPARE(next, rig.clock->now.addSecs(seconds));
    QCOMPARE(rig.tries.size(), failures - 1);
}

void TestLoadRetry::errorsTriedAgain_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("tried");
    QTest::newRow("connection refused") << -102 << true;
    QTest::newRow("connection reset") << -101 << true;
    QTest::newRow("connection closed") << -100 << true;
    QTest::newRow("connection failed") << -104 << true;
    QTest::newRow("connection timed out") << -118 << true;
    QTest::newRow("timed out") << -7 << true;
    QTest::newRow("name not resolved") << -105 << true;
    QTest::newRow("internet disconnected") << -106 << true;
    QTest::newRow("address unreachable") << -109 << true;
    QTest::newRow("empty response") << -324 << true;
    QTest::newRow("network changed") << -21 << true;
    QTest::newRow("aborted") << -3 << false;
    QTest::newRow("no network error (HTTP status)") << 0 << false;
    QTest::newRow("failed, unknown why") << -2 << false;
    QTest::newRow("blocked by client") << -20 << false;
    QTest::newRow("invalid address") << -300 << false;
    QTest::newRow("unknown scheme") << -302 << false;
    QTest::newRow("certificate authority invalid") << -202 << false;
    QTest::newRow("certificate expired") << -201 << false;
    QTest::newRow("certificate for another name") << -200 << false;
    QTest::newRow("too many redirects") << -310 << false;
}

void TestLoadRetry::errorsTriedAgain()
{
    QFETCH(int, code);
    QFETCH(bool, tried);
    QCOMPARE(LoadRetry::retries(code), tried);

    Rig rig;
    const QDateTime next = rig.retry.loadFailed(Home, code);
    QCOMPARE(next.isValid(), tried);
    QCOMPARE(rig.retry.waiting(), tried);
    QCOMPARE(bool(rig.clock->fire), tried);

    // An error that waiting cannot mend also ends the tries of an earlier one.
    if (!tried) {
        rig.retry.loadFailed(Home, Refused);
        QVERIFY(rig.retry.waiting());
        rig.retry.loadFailed(Home, code);
        QVERIFY(!rig.retry.waiting());
        QVERIFY(!rig.clock->fire);
    }
}

void TestLoadRetry::tryReloadsTheFailedAddress()
{
    Rig rig;
    rig.retry.loadFailed(Other, Refused);
    QVERIFY(rig.tries.isEmpty()); // nothing before the pause
    QVERIFY(fireWaitingTry(*rig.clock));
    QCOMPARE(rig.tries.size(), 1);
    QCOMPARE(rig.tries.at(0).at(0).toUrl(), Other);
    QVERIFY(!rig.retry.waiting()); // the try's own end decides what comes next
}

void TestLoadRetry::successEndsTheTries()
{
    Rig rig;
    rig.retry.loadFailed(Home, Refused);
    rig.tryAndFail();
    rig.tryAndFail();
    QCOMPARE(rig.retry.failures(), 3);
    QVERIFY(fireWaitingTry(*rig.clock));
    rig.retry.loadStarted(Home);
    rig.retry.loadSucceeded();
    QVERIFY(!rig.retry.waiting());
    QCOMPARE(rig.retry.failures(), 0);
    // Failing later starts with the short pause again.
    rig.retry.loadFailed(Home, Refused);
    QCOMPARE(rig.clock->delay, std::chrono::milliseconds(2s));
}

void TestLoadRetry::loadOfAnotherAddressEndsTheTries()
{
    Rig rig;
    rig.retry.loadFailed(Home, Refused);
    rig.tryAndFail();
    QVERIFY(rig.retry.waiting());
    rig.retry.loadStarted(Other); // the user goes elsewhere
    QVERIFY(!rig.retry.waiting());
    QVERIFY(!rig.clock->fire);
    QCOMPARE(rig.retry.failures(), 0);
    rig.retry.tryNow();
    QCOMPARE(rig.tries.size(), 1); // only the one before
    // That address failing has a count of its own.
    rig.retry.loadFailed(Other, Refused);
    QCOMPARE(rig.retry.address(), Other);
    QCOMPARE(rig.clock->delay, std::chrono::milliseconds(2s));
}

void TestLoadRetry::loadOfTheSameAddressTakesTheWaitingTrysPlace()
{
    Rig rig;
    rig.retry.loadFailed(Home, Refused);
    // The user reloads the page (its address without the slash, as typed) before the try.
    rig.retry.loadStarted(QUrl(QStringLiteral("http://127.0.0.1:8765")));
    QVERIFY(!rig.retry.waiting());
    QVERIFY(!rig.clock->fire);
    rig.retry.loadFailed(Home, Refused);
    QCOMPARE(rig.retry.failures(), 2);
    QCOMPARE(rig.clock->delay, std::chrono::milliseconds(5s));
    QVERIFY(rig.tries.isEmpty());
}

void TestLoadRetry::nothingWhileTheProgramEnds()
{
    Rig rig;
    rig.retry.loadFailed(Home, Refused);
    rig.stopping = true;
    // The waiting try does not load.
    QVERIFY(fireWaitingTry(*rig.clock));
    QVERIFY(rig.tries.isEmpty());
    // No new try is set, and none is started at once.
    QVERIFY(!rig.retry.loadFailed(Home, Refused).isValid());
    QVERIFY(!rig.retry.waiting());
    QVERIFY(!rig.clock->fire);
    rig.retry.tryNow();
    QVERIFY(rig.tries.isEmpty());
}

void TestLoadRetry::tryNowAfterAShortPause()
{
    Rig rig;
    rig.retry.tryNow(); // nothing failed: nothing to try
    QVERIFY(rig.tries.isEmpty());

    rig.retry.loadFailed(Home, Refused);
    rig.retry.tryNow(); // the network came back: no try yet, so at once
    QCOMPARE(rig.tries.size(), 1);
    QVERIFY(!rig.retry.waiting());
    rig.retry.loadStarted(Home);
    rig.retry.loadFailed(Home, Refused);
    QCOMPARE(rig.clock->delay, std::chrono::milliseconds(5s));

    // A second wake-up a moment after that try: the try waits out the shortest pause, no more.
    rig.clock->now = rig.clock->now.addMSecs(500);
    rig.retry.tryNow();
    QCOMPARE(rig.tries.size(), 1);
    QCOMPARE(rig.clock->delay, std::chrono::milliseconds(1500));
    QVERIFY(fireWaitingTry(*rig.clock));
    QCOMPARE(rig.tries.size(), 2);

    // Long after the last try: at once.
    rig.retry.loadStarted(Home);
    rig.retry.loadFailed(Home, Refused);
    QCOMPARE(rig.clock->delay, std::chrono::milliseconds(10s));
    rig.clock->now = rig.clock->now.addSecs(3);
    rig.retry.tryNow();
    QCOMPARE(rig.tries.size(), 3);
    QCOMPARE(rig.tries.last().at(0).toUrl(), Home);
}

void TestLoadRetry::nextTryLine_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("line");
    const auto row = [](const char *name, QTime time, const char *line) {
        QTest::newRow(name) << time << QString::fromUtf8(line);
    };
    row("beş", QTime(14, 32, 5), "Sayfa 14:32:05'te yeniden denenecek.");
    row("sıfır sıfır", QTime(9, 0, 0), "Sayfa 09:00:00'da yeniden denenecek.");
    row("bir", QTime(23, 59, 1), "Sayfa 23:59:01'de yeniden denenecek.");
    row("altı", QTime(0, 0, 6), "Sayfa 00:00:06'da yeniden denenecek.");
    row("dokuz", QTime(12, 1, 9), "Sayfa 12:01:09'da yeniden denenecek.");
    row("on", QTime(8, 15, 10), "Sayfa 08:15:10'da yeniden denenecek.");
    row("yirmi", QTime(8, 15, 20), "Sayfa 08:15:20'de yeniden denenecek.");
    row("otuz", QTime(8, 15, 30), "Sayfa 08:15:30'da yeniden denenecek.");
    row("kırk", QTime(8, 15, 40), "Sayfa 08:15:40'ta yeniden denenecek.");
    row("elli", QTime(8, 15, 50), "Sayfa 08:15:50'de yeniden denenecek.");
    row("kırk üç", QTime(8, 15, 43), "Sayfa 08:15:43'te yeniden denenecek.");
    row("elli dört", QTime(8, 15, 54), "Sayfa 08:15:54'te yeniden denenecek.");
}

void TestLoadRetry::nextTryLine()
{
    QFETCH(QTime, time);
    QFETCH(QString, line);
    QCOMPARE(LoadRetry::nextTryLine(time), line);
}

void TestLoadRetry::realTimerTries()
{
    // The system's clock and timer: the first try comes by itself.
    LoadRetry retry([] { return false; });
    QSignalSpy tries(&retry, &LoadRetry::retryRequested);
    const QDateTime next = retry.loadFailed(Home, Refused);
    QVERIFY(next > QDateTime::currentDateTime());
    QVERIFY(tries.wait(10000));
    QCOMPARE(tries.at(0).at(0).toUrl(), Home);
    QVERIFY(!retry.waiting());
}

QTEST_GUILESS_MAIN(TestLoadRetry)

#include "tst_load_retry.moc"
