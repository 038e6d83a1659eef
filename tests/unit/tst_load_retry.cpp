// The main page's retries of failed loads: the growing pause, the errors that are tried again and
// those that are not, what ends the tries, the tries at once, and the error page's line.
#include "ManualRetryClock.h"
#include "navigation/LoadRetry.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using navigation::LoadRetry;

namespace {

// Drives LoadRetry through failed loads without waiting for real pauses. A failure reported to it
// sets a try on a hand-driven clock; the test fires that try, reads the address from the
// retryRequested signal and then plays the page by reporting the load's start and its end. Start
// has to come before end, since a start decides whether the row of failures goes on or is dropped.
// Pauses, header values and the error page's line are also checked through static functions, and
// one last test runs on the system's timer.
const QUrl Home(QStringLiteral("http://127.0.0.1:8765/"));
// Same host and port as Home, so only the path tells the two addresses apart.
const QUrl Other(QStringLiteral("http://127.0.0.1:8765/operator/live"));
constexpr int Refused = -102;

// The order of the members matters: retry is built from clock and reads stopping, and tries
// listens to retry. The callback holds this, so a Rig must stay where it was made.
struct Rig {
    // Shared with the clock that LoadRetry owns, so a test can still read the delay, move the time
    // and fire the try after handing the clock over.
    std::shared_ptr<ManualRetryClockState> clock = std::make_shared<ManualRetryClockState>();
    bool stopping = false;
    // The callback reads stopping when it is called, so setting the flag later in a test takes
    // effect on a try that already waits.
    LoadRetry retry{[this] { return stopping; }, std::make_unique<ManualRetryClock>(clock)};
    QSignalSpy tries{&retry, &LoadRetry::retryRequested};

    // The waiting try fires and its load starts (and fails with code, unless 1).
    void tryAndFail(int code = Refused)
    {
        // On failure this leaves only the helper, but before tries.last(), which needs at least
        // one recorded signal.
        QVERIFY(fireWaitingTry(*clock));
        retry.loadStarted(tries.last().at(0).toUrl());
        retry.loadFailed(tries.last().at(0).toUrl(), code);
    }
};

} // namespace

// Each test that follows a row of failures builds its own Rig or LoadRetry, so no count or waiting
// try carries over between tests or rows.
class TestLoadRetry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pauseGrowsToAMinute_data();
    void pauseGrowsToAMinute();
    void errorsTriedAgain_data();
    void errorsTriedAgain();
    void statusesTriedAgain_data();
    void statusesTriedAgain();
    void retryAfterValues_data();
    void retryAfterValues();
    void serverDecidesThePause_data();
    void serverDecidesThePause();
    void retryAfterLearnedLaterMovesTheTry();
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

// The pauses are listed one by one up to the cap at 60 seconds. The twentieth failure shows that a
// long row of them stays at the cap.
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
    // The first failure comes from outside and the loop adds the rest: for the row "third" it runs
    // twice, and the pause then waiting is 10 seconds.
    QDateTime next = rig.retry.loadFailed(Home, Refused);
    for (int i = 1; i < failures; ++i) {
        rig.tryAndFail();
        next = rig.retry.nextTry();
    }
    QCOMPARE(rig.retry.failures(), failures);
    QCOMPARE(rig.clock->delay, std::chrono::milliseconds(std::chrono::seconds(seconds)));
    QCOMPARE(next, rig.clock->now.addSecs(seconds));
    // The try for the last failure is still waiting, so there is one signal fewer than failures.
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
    // Code 0 stands for a load that ended with an HTTP status. Whether to try again is then
    // decided from the status, through serverFailed.
    QTest::newRow("no network error (HTTP status)") << 0 << false;
    QTest::newRow("failed, unknown why") << -2 << false;
    QTest::newRow("blocked by client") << -20 << false;
    QTest::newRow("invalid address") << -300 << false;
    QTest::newRow("unknown scheme") << -302 << false;
    // A bad certificate stays bad however long the page waits, so these codes set no try.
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
    // An invalid time is how loadFailed says that no try was set. The answer, waiting() and the
    // clock have to agree.
    QCOMPARE(next.isValid(), tried);
    QCOMPARE(rig.retry.waiting(), tried);
    QCOMPARE(bool(rig.clock->fire), tried);

    // An error that waiting cannot mend also ends the tries of an earlier one.
    if (!tried) {
        // A try that can be lost has to wait first; otherwise the checks below would hold without
        // the second failure doing anything.
        rig.retry.loadFailed(Home, Refused);
        QVERIFY(rig.retry.waiting());
        rig.retry.loadFailed(Home, code);
        QVERIFY(!rig.retry.waiting());
        QVERIFY(!rig.clock->fire);
    }
}

void TestLoadRetry::statusesTriedAgain_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("tried");
    QTest::newRow("500 internal error") << 500 << true;
    QTest::newRow("502 bad gateway") << 502 << true;
    QTest::newRow("503 unavailable") << 503 << true;
    QTest::newRow("504 gateway timeout") << 504 << true;
    QTest::newRow("429 too many requests") << 429 << true;
    QTest::newRow("401 unauthorized") << 401 << false;
    QTest::newRow("403 forbidden") << 403 << false;
    QTest::newRow("404 not found") << 404 << false;
    // Not every status of 500 and above is tried: a server that lacks the function will not gain
    // it within a minute.
    QTest::newRow("501 not implemented") << 501 << false;
}

void TestLoadRetry::statusesTriedAgain()
{
    QFETCH(int, status);
    QFETCH(bool, tried);
    Rig rig;
    rig.retry.loadFailed(Home, Refused); // a try waits already
    QCOMPARE(rig.retry.serverFailed(Home, status).isValid(), tried);
    QCOMPARE(rig.retry.waiting(), tried);
    // Network errors and server statuses share one count: the refused connection was the first
    // failure, so the status gets 5 seconds and not 2.
    if (tried) QCOMPARE(rig.clock->delay, std::chrono::milliseconds(5s)); // the second failure in a row
}

void TestLoadRetry::retryAfterValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("date"); // the answer's Date header
    QTest::addColumn<int>("seconds");  // -1: no pause asked for
    QTest::newRow("seconds") << u"120"_s << QString() << 120;
    QTest::newRow("seconds with spaces") << u" 7 "_s << QString() << 7;
    // Zero is a real answer, "at once", and must not be taken for a missing value, which is -1
    // here.
    QTest::newRow("zero") << u"0"_s << QString() << 0;
    QTest::newRow("date against Date") << u"Mon, 04 Mar 2024 14:33:30 GMT"_s << u"Mon, 04 Mar 2024 14:33:00 GMT"_s
                                       << 30;
    // The server's clock runs 10 minutes behind: its own Date decides, not ours.
    QTest::newRow("date against a late Date")
        << u"Mon, 04 Mar 2024 14:22:30 GMT"_s << u"Mon, 04 Mar 2024 14:22:00 GMT"_s << 30;
    // Without a Date header the given time is the base: from 14:32:00 to 14:32:45 are 45 seconds.
    QTest::newRow("date against now") << u"Mon, 04 Mar 2024 14:32:45 GMT"_s << QString() << 45;
    QTest::newRow("RFC 850 date") << u"Monday, 04-Mar-24 14:32:20 GMT"_s << QString() << 20;
    QTest::newRow("asctime date") << u"Mon Mar  4 14:32:10 2024"_s << QString() << 10;
    // A date gone by counts as no wait at all, whereas a negative number is no valid value and
    // counts as nothing said.
    QTest::newRow("date in the past") << u"Mon, 04 Mar 2024 14:00:00 GMT"_s << QString() << 0;
    QTest::newRow("negative") << u"-5"_s << QString() << -1;
    QTest::newRow("fraction") << u"1.5"_s << QString() << -1;
    QTest::newRow("words") << u"soon"_s << QString() << -1;
    QTest::newRow("empty") << QString() << QString() << -1;
}

void TestLoadRetry::retryAfterValues()
{
    QFETCH(QString, value);
    QFETCH(QString, date);
    QFETCH(int, seconds);
    // Fixed and in UTC, like the GMT dates in the table, so the rows do not depend on the
    // machine's clock or time zone.
    const QDateTime now(QDate(2024, 3, 4), QTime(14, 32, 0), Qt::UTC);
    const std::optional<std::chrono::seconds> pause = LoadRetry::retryAfter(value, date, now);
    QCOMPARE(pause ? int(pause->count()) : -1, seconds);
}

void TestLoadRetry::serverDecidesThePause_data()
{
    QTest::addColumn<int>("retryAfter"); // -1: the answer says nothing
    QTest::addColumn<int>("seconds");    // the pause
    QTest::newRow("nothing said: the schedule") << -1 << 2;
    QTest::newRow("later than the schedule") << 30 << 30;
    // The server can lengthen the pause but not push it below 2 seconds, so an answer of 0 cannot
    // make the page load in a tight loop.
    QTest::newRow("sooner than the schedule, never sooner than the shortest pause") << 0 << 2;
    // A day is cut to 600 seconds, so one answer cannot keep the page away for longer than ten
    // minutes.
    QTest::newRow("a day: the longest followed") << 86400 << 600;
}

void TestLoadRetry::serverDecidesThePause()
{
    QFETCH(int, retryAfter);
    QFETCH(int, seconds);
    Rig rig;
    std::optional<std::chrono::seconds> asked;
    // Below zero the optional stays empty. Zero is passed on, as it is a value the server may
    // send.
    if (retryAfter >= 0) asked = std::chrono::seconds(retryAfter);
    const QDateTime next = rig.retry.serverFailed(Home, 503, asked);
    QCOMPARE(rig.clock->delay, std::chrono::milliseconds(std::chrono::seconds(seconds)));
    QCOMPARE(next, rig.clock->now.addSecs(seconds));
    QVERIFY(fireWaitingTry(*rig.clock));
    QCOMPARE(rig.tries.size(), 1);
}

void TestLoadRetry::retryAfterLearnedLaterMovesTheTry()
{
    Rig rig;
    // Kept before the clock moves, as the expected time is counted from here.
    const QDateTime failedAt = rig.clock->now;
    rig.retry.serverFailed(Home, 503);
    rig.clock->now = rig.clock->now.addMSecs(300);
    // Counted from the failure, not from when the header was read.
    QCOMPARE(rig.retry.serverAsked(Home, 20s), failedAt.addSecs(20));
    // 20 seconds from the failure less the 300 milliseconds gone by leave 19.7 seconds on the
    // timer.
    QCOMPARE(rig.clock->delay, std::chrono::milliseconds(19700));
    // Another address's answer moves nothing.
    QCOMPARE(rig.retry.serverAsked(Other, 50s), failedAt.addSecs(20));
    QVERIFY(fireWaitingTry(*rig.clock));
    QCOMPARE(rig.tries.size(), 1);
    // Nothing waits: nothing to move.
    QVERIFY(!rig.retry.serverAsked(Home, 20s).isValid());
    QVERIFY(!rig.clock->fire);
}

void TestLoadRetry::tryReloadsTheFailedAddress()
{
    Rig rig;
    // Uses Other, so a retry that went to the home page instead of the failed address would be
    // noticed.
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
    // One failure from outside and two failed tries make three.
    QCOMPARE(rig.retry.failures(), 3);
    QVERIFY(fireWaitingTry(*rig.clock));
    rig.retry.loadStarted(Home);
    rig.retry.loadSucceeded();
    QVERIFY(!rig.retry.waiting());
    QCOMPARE(rig.retry.failures(), 0);
    // Failing later starts with the short pause again.
    rig.retry.loadFailed(Home, Refused);
    // Had the count gone on, this would be the fourth failure and the pause 20 seconds.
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
    // Leaving for another address also forgets the failed one, so asking for a try at once finds
    // nothing to load.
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
    // The typed address has an empty path and Home has "/". Both count as the same page, so the
    // load takes over from the waiting try and the count is kept.
    QVERIFY(!rig.retry.waiting());
    QVERIFY(!rig.clock->fire);
    rig.retry.loadFailed(Home, Refused);
    QCOMPARE(rig.retry.failures(), 2);
    QCOMPARE(rig.clock->delay, std::chrono::milliseconds(5s));
    // The user's own load stood in for the try, so no signal was sent although two failures are
    // counted.
    QVERIFY(rig.tries.isEmpty());
}

void TestLoadRetry::nothingWhileTheProgramEnds()
{
    Rig rig;
    rig.retry.loadFailed(Home, Refused);
    // Set only now, while a try is already waiting: the flag has to be asked again when the timer
    // fires, not just when the try is set.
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
    // A try started by tryNow counts like any other, so its failure is the second and gets 5
    // seconds.
    QCOMPARE(rig.clock->delay, std::chrono::milliseconds(5s));

    // A second wake-up a moment after that try: the try waits out the shortest pause, no more.
    rig.clock->now = rig.clock->now.addMSecs(500);
    rig.retry.tryNow();
    QCOMPARE(rig.tries.size(), 1);
    // The last try was 500 milliseconds ago and the shortest pause is 2 seconds, which leaves
    // 1500. This replaces the 5 seconds that were waiting.
    QCOMPARE(rig.clock->delay, std::chrono::milliseconds(1500));
    QVERIFY(fireWaitingTry(*rig.clock));
    QCOMPARE(rig.tries.size(), 2);

    // Long after the last try: at once.
    rig.retry.loadStarted(Home);
    rig.retry.loadFailed(Home, Refused);
    QCOMPARE(rig.clock->delay, std::chrono::milliseconds(10s));
    // Three seconds are more than the shortest pause, so the 10 seconds still waiting are cut
    // short and the try comes within the call.
    rig.clock->now = rig.clock->now.addSecs(3);
    rig.retry.tryNow();
    QCOMPARE(rig.tries.size(), 3);
    QCOMPARE(rig.tries.last().at(0).toUrl(), Home);
}

// The Turkish ending after the time follows the last spoken word of the seconds, which the row
// names spell out. Its vowel chooses between e and a, its last sound between d and t: 40 ends in
// "kırk" and takes 'ta, 43 ends in "üç" and takes 'te. For full tens the word is that of the tens,
// and 00 is read "sıfır".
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
    // Runs the event loop until the signal comes. Ten seconds leave ample room over the first
    // pause of two, even on a busy machine.
    QVERIFY(tries.wait(10000));
    QCOMPARE(tries.at(0).at(0).toUrl(), Home);
    QVERIFY(!retry.waiting());
}

// Starts a QCoreApplication without a display; the real timer above needs its event loop.
QTEST_GUILESS_MAIN(TestLoadRetry)

#include "tst_load_retry.moc"
