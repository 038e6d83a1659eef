// When the watchdog takes the main thread for hung: a silence of the heartbeat on the watchdog's own
// looks, never the time that the whole process stood still.
#include "app/HangJudge.h"
#include "app/Watchdog.h"

#include <QTest>

using app::HangJudge;

namespace {

struct Step {
    qint64 afterMs; // since the previous look
    bool beat;      // the event loop beat meanwhile
};

QList<Step> repeat(int times, Step step)
{
    return QList<Step>(times, step);
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestWatchdog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hang_data();
    void hang();
    void testTimeoutOnlyShortens_data();
    void testTimeoutOnlyShortens();
};

void TestWatchdog::hang_data()
{
    // Looks every second, a hang after 30 s; expected: the first look that takes the thread for hung.
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<int>("expected"); // -1: never
    const Step beating{1000, true}, silent{1000, false};
    QTest::newRow("beating") << repeat(120, beating) << -1;
    QTest::newRow("silent") << repeat(40, silent) << 30;
    QTest::newRow("answers at 29 s") << repeat(29, silent) + QList<Step>{beating} + repeat(29, silent) << -1;
    QTest::newRow("answers at 29 s, then silent")
        << repeat(29, silent) + QList<Step>{beating} + repeat(31, silent) << 60;
    // SIGSTOP or a debugger held the whole process for ten minutes; the main thread answers soon after.
    QTest::newRow("stopped") << repeat(5, beating) + QList<Step>{{600000, false}} + repeat(3, silent) +
                                    QList<Step>{beating} + repeat(10, beating)
                             << -1;
    // The silence before the stop counts, the stop does not.
    QTest::newRow("silent, stopped, silent")
        << repeat(10, silent) + QList<Step>{{600000, false}} + repeat(25, silent) << 31;
    // A watchdog that is only a little late (a busy machine) still counts the time.
    QTest::newRow("slow looks") << repeat(20, {3000, false}) << 10;
}

void TestWatchdog::hang()
{
    QFETCH(QList<Step>, steps);
    QFETCH(int, expected);
    HangJudge judge(30000, 1000);
    qint64 now = 5000000;
    quint64 beats = 7;
    QVERIFY(!judge.look(now, beats));
    int first = -1;
    for (int i = 0; i < steps.size() && first < 0; ++i) {
        now += steps[i].afterMs;
        if (steps[i].beat) ++beats;
        if (judge.look(now, beats)) first = i + 1;
    }
    QCOMPARE(first, expected);
}

void TestWatchdog::testTimeoutOnlyShortens_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("unset") << QByteArray() << app::Watchdog::TimeoutMs;
    QTest::newRow("shorter") << QByteArray("3000") << 3000;
    QTest::newRow("longer") << QByteArray("600000") << app::Watchdog::TimeoutMs;
    QTest::newRow("too short") << QByteArray("10") << app::Watchdog::TimeoutMs;
    QTest::newRow("not a number") << QByteArray("3 s") << app::Watchdog::TimeoutMs;
}

void TestWatchdog::testTimeoutOnlyShortens()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    if (value.isEmpty())
        qunsetenv("VELMORA_TEST_WATCHDOG_MS");
    else
        qputenv("VELMORA_TEST_WATCHDOG_MS", value);
    QCOMPARE(app::Watchdog::timeoutMs(), expected);
}

QTEST_GUILESS_MAIN(TestWatchdog)
#include "tst_watchdog.moc"
