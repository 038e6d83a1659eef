// A pop-up's life in ticks without its window: growing from the bottom of its cell, showing for its time,
// shrinking, closed; held while nobody is at the desk; moved to another cell as it is.
#include "notify/PopupGeometry.h"
#include "notify/PopupMotion.h"

#include <QTest>

Q_DECLARE_METATYPE(notify::PopupMotion::State)

namespace {

using State = notify::PopupMotion::State;
using Step = notify::PopupMotion::Step;
constexpr int FullHeight = notify::PopupGeometry::Height;
constexpr int Grown = notify::PopupGeometry::grownHeight(FullHeight); // 152: whole steps
const QPoint Cell(1670, 1040);

// A motion started in Cell, its first step taken as the window takes it when it is shown.
notify::PopupMotion started(int displayMs)
{
    notify::PopupMotion m;
    m.start(Cell, notify::PopupGeometry::Width, displayMs);
    m.step(FullHeight);
    return m;
}

// Steps until the state is another; the ticks it took, or -1 after limit.
int ticksWhile(notify::PopupMotion &m, State state, int limit = 100000)
{
    for (int n = 1; n <= limit; ++n) {
        m.step(FullHeight);
        if (m.state() != state) return n;
    }
    return -1;
}

} // namespace

class TestNotificationMotion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lifeInTicks_data();
    void lifeInTicks();
    void bottomEdgeStaysWhileGrowingAndShrinking();
    void shrinkFromWhereItIs();
    void heldCountsAgainFromTheStart();
    void endlessRestsUntilShrunk();
    void movedToAnotherCellAsItIs();
    void closedAtOnce();
};

void TestNotificationMotion::lifeInTicks_data()
{
    QTest::addColumn<int>("displayMs");
    QTest::addColumn<int>("showingTicks"); // from the tick it is grown to the tick it starts shrinking
    // Growth 37 steps after the one taken at the start, one more tick to see it is grown; the display time in
    // ticks rounded up, plus one; 38 steps of shrinking, one more to close.
    QTest::newRow("15000 ms") << 15000 << 15000 / 20 + 1;
    QTest::newRow("0 ms: shrinks on the next tick") << 0 << 1;
    QTest::newRow("30 ms rounds up") << 30 << 3;
}

void TestNotificationMotion::lifeInTicks()
{
    QFETCH(int, displayMs);
    QFETCH(int, showingTicks);
    notify::PopupMotion m = started(displayMs);
    QCOMPARE(m.state(), State::Growing);
    QCOMPARE(m.geometry().height(), notify::PopupGeometry::StepPx);
    QCOMPARE(ticksWhile(m, State::Growing), 38);
    QCOMPARE(m.geometry().height(), Grown);
    QCOMPARE(ticksWhile(m, State::Showing), showingTicks);
    QCOMPARE(m.geometry().height(), Grown);
    // Shrinking: a step per tick down to nothing, then Gone once.
    int moved = 0;
    Step step = Step::Still;
    while ((step = m.step(FullHeight)) == Step::Moved)
        ++moved;
    QCOMPARE(moved, Grown / notify::PopupGeometry::StepPx);
    QCOMPARE(step, Step::Gone);
    QCOMPARE(m.state(), State::Closed);
    QCOMPARE(m.geometry().height(), 0);
    QCOMPARE(m.step(FullHeight), Step::Still);
}

void TestNotificationMotion::bottomEdgeStaysWhileGrowingAndShrinking()
{
    notify::PopupMotion m = started(0);
    for (int i = 0; i < 200 && m.state() != State::Closed; ++i) {
        QCOMPARE(m.geometry().y() + m.geometry().height(), Cell.y());
        QCOMPARE(m.geometry().x(), Cell.x());
        QCOMPARE(m.bottom(), Cell.y());
        m.step(FullHeight);
    }
    QCOMPARE(m.state(), State::Closed);
}

void TestNotificationMotion::shrinkFromWhereItIs()
{
    notify::PopupMotion m = started(15000);
    for (int i = 0; i < 9; ++i)
        m.step(FullHeight);
    QCOMPARE(m.geometry().height(), 40);
    m.shrink();
    QCOMPARE(m.state(), State::Shrinking);
    QCOMPARE(m.counter(), 15000);
    QCOMPARE(m.step(FullHeight), Step::Moved);
    QCOMPARE(m.geometry().height(), 36);
    QCOMPARE(m.geometry().y(), Cell.y() - 36);
}

void TestNotificationMotion::heldCountsAgainFromTheStart()
{
    notify::PopupMotion m = started(100); // 5 ticks of showing
    ticksWhile(m, State::Growing);
    m.step(FullHeight);
    m.step(FullHeight);
    QCOMPARE(m.counter(), 40);
    m.hold(true);
    QVERIFY(m.resting());
    for (int i = 0; i < 1000; ++i)
        QCOMPARE(m.step(FullHeight), Step::Still);
    QCOMPARE(m.state(), State::Showing);
    QCOMPARE(m.counter(), 40);
    m.hold(false);
    QCOMPARE(m.counter(), 0);
    QVERIFY(!m.resting());
    QCOMPARE(ticksWhile(m, State::Showing), 100 / 20 + 1);
}

void TestNotificationMotion::endlessRestsUntilShrunk()
{
    notify::PopupMotion m = started(-1);
    ticksWhile(m, State::Growing);
    QVERIFY(m.resting());
    QCOMPARE(ticksWhile(m, State::Showing, 5000), -1);
    m.shrink();
    QVERIFY(!m.resting());
    QCOMPARE(ticksWhile(m, State::Shrinking), Grown / notify::PopupGeometry::StepPx + 1);
    QCOMPARE(m.state(), State::Closed);
}

void TestNotificationMotion::movedToAnotherCellAsItIs()
{
    notify::PopupMotion m = started(15000);
    for (int i = 0; i < 4; ++i)
        m.step(FullHeight);
    const QRect moved = m.moveTo(QPoint(170, 290));
    QCOMPARE(moved, QRect(170, 290 - 20, notify::PopupGeometry::Width, 20));
    QCOMPARE(m.geometry(), moved);
    QCOMPARE(m.bottom(), 290);
    QCOMPARE(m.state(), State::Growing);
    m.step(FullHeight);
    QCOMPARE(m.geometry().y() + m.geometry().height(), 290);
}

void TestNotificationMotion::closedAtOnce()
{
    notify::PopupMotion m = started(15000);
    m.close();
    QCOMPARE(m.state(), State::Closed);
    QCOMPARE(m.step(FullHeight), Step::Still);
}

QTEST_APPLESS_MAIN(TestNotificationMotion)
#include "tst_notification_motion.moc"
