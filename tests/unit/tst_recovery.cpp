// When a page whose renderer died loads again, when the program gives up on it, and what a restarted
// program is told.
#include "app/ProgramRestart.h"
#include "browser/RecoverySchedule.h"

#include <QTest>

using app::ProgramRestart;
using browser::RecoverySchedule;

class TestRecovery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pauses_data();
    void pauses();
    void failedReloadsGiveUp();
    void restartState_data();
    void restartState();
    void restartsInARow_data();
    void restartsInARow();
};

namespace {
constexpr qint64 Minute = 60 * 1000;
}

void TestRecovery::pauses_data()
{
    // When the renderer died; the reload after each pause brings the page back 1 s later.
    QTest::addColumn<QList<qint64>>("deaths");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("once") << QList<qint64>{0} << QList<int>{1000};
    QTest::newRow("keeps dying") << QList<qint64>{0, 3000, 10000, 42000, 104000, 166000}
                                 << QList<int>{1000, 5000, 30000, 60000, 60000, 60000};
    // Up for a minute after it came back (at 2 s, then 9 s): the next death starts from the shortest pause.
    QTest::newRow("calm in between") << QList<qint64>{0, 3000, 9000 + RecoverySchedule::CalmMs}
                                     << QList<int>{1000, 5000, 1000};
    QTest::newRow("almost calm") << QList<qint64>{0, 3000, 8999 + RecoverySchedule::CalmMs}
                                 << QList<int>{1000, 5000, 30000};
}

void TestRecovery::pauses()
{
    QFETCH(QList<qint64>, deaths);
    QFETCH(QList<int>, expected);
    RecoverySchedule schedule;
    QList<int> pauses;
    for (qint64 at : std::as_const(deaths)) {
        const int pause = schedule.terminated(at);
        pauses << pause;
        schedule.reloading();
        schedule.recovered(at + pause + 1000);
    }
    QCOMPARE(pauses, expected);
    QVERIFY(!schedule.givesUp());
}

void TestRecovery::failedReloadsGiveUp()
{
    RecoverySchedule schedule;
    QCOMPARE(schedule.terminated(0), 1000);
    schedule.reloading();
    // The new renderer dies before the reload ends.
    QCOMPARE(schedule.terminated(1100), 5000);
    QCOMPARE(schedule.failedReloads(), 1);
    QVERIFY(!schedule.givesUp());
    schedule.reloading();
    schedule.reloadStalled(); // no end to the load in time
    QVERIFY(schedule.givesUp());
    // A reload that ends starts the count again.
    schedule.terminated(40000);
    schedule.reloading();
    schedule.recovered(41000);
    QCOMPARE(schedule.failedReloads(), 0);
    QVERIFY(!schedule.givesUp());
    // A stall report without a reload under way changes nothing.
    schedule.reloadStalled();
    QCOMPARE(schedule.failedReloads(), 0);
}

void TestRecovery::restartState_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("count");
    QTest::newRow("hidden") << QStringLiteral("hidden;1;1767200000") << true << true << 1;
    QTest::newRow("shown") << QStringLiteral("shown;3;1767200000") << true << false << 3;
    QTest::newRow("unknown state") << QStringLiteral("tray;1;1767200000") << false << false << 0;
    QTest::newRow("no count") << QStringLiteral("shown;;1767200000") << false << false << 0;
    QTest::newRow("zero count") << QStringLiteral("shown;0;1767200000") << false << false << 0;
    QTest::newRow("negative time") << QStringLiteral("shown;1;-5") << false << false << 0;
    QTest::newRow("more parts") << QStringLiteral("shown;1;2;3") << false << false << 0;
    QTest::newRow("unresponsive") << QStringLiteral("hidden;2;1767200000;unresponsive") << true << true << 2;
    QTest::newRow("empty") << QString() << false << false << 0;
}

void TestRecovery::restartState()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, hidden);
    QFETCH(int, count);
    const std::optional<ProgramRestart::State> state = ProgramRestart::decode(text);
    QCOMPARE(state.has_value(), valid);
    if (!valid) return;
    QCOMPARE(state->hidden, hidden);
    QCOMPARE(state->count, count);
    QCOMPARE(state->reason == ProgramRestart::Reason::Unresponsive, text.endsWith(QStringLiteral(";unresponsive")));
    QCOMPARE(ProgramRestart::encode(*state), text);
}

void TestRecovery::restartsInARow_data()
{
    QTest::addColumn<int>("previousCount");   // 0: this start was no restart
    QTest::addColumn<qint64>("secondsSince"); // since the previous restart
    QTest::addColumn<int>("expected");        // the next count; 0: no restart
    QTest::newRow("first") << 0 << qint64(0) << 1;
    QTest::newRow("second soon after") << 1 << qint64(60) << 2;
    QTest::newRow("last allowed") << ProgramRestart::MaxRestarts - 1 << qint64(60) << ProgramRestart::MaxRestarts;
    QTest::newRow("too many") << ProgramRestart::MaxRestarts << qint64(60) << 0;
    QTest::newRow("an hour later") << ProgramRestart::MaxRestarts << qint64(3600) << 1;
}

void TestRecovery::restartsInARow()
{
    QFETCH(int, previousCount);
    QFETCH(qint64, secondsSince);
    QFETCH(int, expected);
    const qint64 now = 1767200000;
    std::optional<ProgramRestart::State> previous;
    if (previousCount > 0) previous = ProgramRestart::State{false, previousCount, now - secondsSince};
    const std::optional<ProgramRestart::State> next = ProgramRestart::next(previous, true, now);
    QCOMPARE(next ? next->count : 0, expected);
    if (next) {
        QVERIFY(next->hidden);
        QCOMPARE(next->at, now);
    }
}

QTEST_GUILESS_MAIN(TestRecovery)
#include "tst_recovery.moc"
