// The rules of the notices and the grid, on values alone: what becomes of an arriving notice for a given state
// of the grid (shown, in the cell of the oldest pop-up that may give it up, waiting, lost), which waiting one is
// next (the newest), what a flood kept from the screen, when the report of the lost ones is due.
#include "notify/NoticeQueue.h"

#include <QTest>

#include <algorithm>

Q_DECLARE_METATYPE(notify::NoticeQueue::Arrival)

using namespace Qt::StringLiterals;

namespace {

using Arrival = notify::NoticeQueue::Arrival;
constexpr int Max = notify::NoticeQueue::MaxQueued;

// A page's notice, or the program's own about itself when its identifier starts with "o".
notify::Notice notice(const QString &id)
{
    return {.title = QStringLiteral("Başlık"),
            .text = QStringLiteral("Mesaj"),
            .id = id,
            .displayMs = 15000,
            .neverDropped = id.startsWith(u'o')};
}

// prefix + from .. prefix + to.
QStringList ids(const QString &prefix, int from, int to)
{
    QStringList result;
    for (int i = from; i <= to; ++i)
        result.append(prefix + QString::number(i));
    return result;
}

QStringList newestFirst(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

QStringList waitingIds(const notify::NoticeQueue &queue)
{
    QStringList result;
    for (const notify::Notice &n : queue.waiting())
        result.append(n.id);
    return result;
}

// A queue that holds these, each arrived in turn at a full grid none of whose pop-ups gives way.
notify::NoticeQueue holding(const QStringList &waiting)
{
    notify::NoticeQueue queue;
    for (const QString &id : waiting)
        queue.arrive(notice(id), false, false, {false, false, false});
    return queue;
}

} // namespace

class TestNotificationQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void arrival_data();
    void arrival();
    void nextIsTheNewestThenTheReport();
    void putBackTakesItsPlaceByAge();
    void floodCountsWhatItKeptFromTheScreen();
    void replacedTextsShowWhenTheTurnComes();
    void clearForgetsTheLosses();
};

void TestNotificationQueue::arrival_data()
{
    QTest::addColumn<QStringList>("waiting"); // arrived in this order at a grid none of whose pop-ups gives way
    QTest::addColumn<bool>("cellFree");
    QTest::addColumn<bool>("onScreen");
    QTest::addColumn<QList<bool>>("replaceable");
    QTest::addColumn<QString>("id");
    QTest::addColumn<Arrival>("expected");
    QTest::addColumn<int>("replaced");
    QTest::addColumn<QStringList>("waitingAfter"); // newest first
    QTest::addColumn<int>("dropped");

    const QStringList none;
    const QList<bool> noneMay{false, false, false};
    QTest::newRow("free cell") << none << true << false << noneMay << u"a"_s << Arrival::Show << -1 << none << 0;
    QTest::newRow("free cell, on screen already: shown again")
        << none << true << true << noneMay << u"a"_s << Arrival::Show << -1 << none << 0;
    QTest::newRow("free cell, a twin waits: the twin goes")
        << QStringList{u"a"_s, u"b"_s} << true << false << noneMay << u"a"_s << Arrival::Show << -1
        << QStringList{u"b"_s} << 0;
    QTest::newRow("full grid: the oldest that may gives its cell up")
        << none << false << false << QList<bool>{false, true, true} << u"a"_s << Arrival::Replace << 1 << none << 0;
    QTest::newRow("full grid, none may") << QStringList{u"a"_s} << false << false << noneMay << u"b"_s
                                         << Arrival::Queued << -1 << QStringList{u"b"_s, u"a"_s} << 0;
    QTest::newRow("full grid, on screen")
        << none << false << true << QList<bool>{true} << u"a"_s << Arrival::Duplicate << -1 << none << 0;
    QTest::newRow("full grid, waiting") << QStringList{u"a"_s} << false << false << QList<bool>{true} << u"a"_s
                                        << Arrival::Duplicate << -1 << QStringList{u"a"_s} << 0;
    QTest::newRow("full queue: the oldest makes way")
        << ids(u"p"_s, 1, Max) << false << false << noneMay << u"new"_s << Arrival::Queued << -1
        << QStringList{u"new"_s} + newestFirst(ids(u"p"_s, 2, Max)) << 1;
    QTest::newRow("full queue: the oldest page's notice makes way, the own stay")
        << QStringList{u"o1"_s} + ids(u"p"_s, 1, Max - 1) << false << false << noneMay << u"new"_s << Arrival::Queued
        << -1 << QStringList{u"new"_s} + newestFirst(ids(u"p"_s, 2, Max - 1)) + QStringList{u"o1"_s} << 1;
    QTest::newRow("queue of own notices: a page's notice is lost")
        << ids(u"o"_s, 1, Max) << false << false << noneMay << u"p"_s << Arrival::Dropped << -1
        << newestFirst(ids(u"o"_s, 1, Max)) << 1;
    QTest::newRow("queue of own notices: another own one waits beyond the bound")
        << ids(u"o"_s, 1, Max) << false << false << noneMay << u"o99"_s << Arrival::Queued << -1
        << QStringList{u"o99"_s} + newestFirst(ids(u"o"_s, 1, Max)) << 0;
}

void TestNotificationQueue::arrival()
{
    QFETCH(QStringList, waiting);
    QFETCH(bool, cellFree);
    QFETCH(bool, onScreen);
    QFETCH(QList<bool>, replaceable);
    QFETCH(QString, id);
    QFETCH(Arrival, expected);
    QFETCH(int, replaced);
    QFETCH(QStringList, waitingAfter);
    QFETCH(int, dropped);
    notify::NoticeQueue queue = holding(waiting);
    QCOMPARE(queue.dropped(), 0);
    const notify::NoticeQueue::Decision decision = queue.arrive(notice(id), cellFree, onScreen, replaceable);
    QCOMPARE(decision.arrival, expected);
    QCOMPARE(decision.replaced, qsizetype(replaced));
    QCOMPARE(waitingIds(queue), waitingAfter);
    QCOMPARE(queue.dropped(), dropped);
}

void TestNotificationQueue::nextIsTheNewestThenTheReport()
{
    notify::NoticeQueue queue = holding(ids(u"p"_s, 1, Max + 3));
    QCOMPARE(queue.dropped(), 3);
    QVERIFY(!queue.takeReport()); // not while notices wait
    for (int i = Max + 3; i >= 4; --i)
        QCOMPARE(queue.takeNext()->notice.id, u"p%1"_s.arg(i));
    QVERIFY(!queue.takeNext());
    QVERIFY(!queue.idle());
    const std::optional<notify::Notice> report = queue.takeReport();
    QVERIFY(report);
    QCOMPARE(report->title, u"Velmora Alarm"_s);
    QCOMPARE(report->text, u"3 bildirim gösterilemedi"_s);
    QCOMPARE(report->displayMs, notify::NoticeQueue::DroppedReportMs);
    QCOMPARE(queue.dropped(), 0);
    QVERIFY(queue.idle());
    QVERIFY(!queue.takeReport());
}

void TestNotificationQueue::putBackTakesItsPlaceByAge()
{
    // Three on screen, then a flood of Max - 1 that waits; the oldest on screen gives its cell up.
    notify::NoticeQueue queue;
    QList<quint64> onScreen;
    for (const QString &id : {u"s1"_s, u"s2"_s, u"s3"_s})
        onScreen.append(queue.arrive(notice(id), true, false).order);
    for (const QString &id : ids(u"w"_s, 1, Max - 1))
        queue.arrive(notice(id), false, false, {false, false, false});
    queue.putBack(notice(u"s1"_s), onScreen.at(0));
    QCOMPARE(waitingIds(queue).constLast(), u"s1"_s); // the oldest waits last
    QCOMPARE(queue.dropped(), 0);
    // One more: the bound makes the oldest go, the one that came back.
    queue.putBack(notice(u"s2"_s), onScreen.at(1));
    QCOMPARE(waitingIds(queue).constLast(), u"s2"_s);
    QCOMPARE(queue.size(), Max);
    QCOMPARE(queue.dropped(), 1);
    QVERIFY(!queue.contains(u"s1"_s));
}

void TestNotificationQueue::floodCountsWhatItKeptFromTheScreen()
{
    notify::NoticeQueue queue;
    const quint64 a = queue.arrive(notice(u"a"_s), true, false).order;
    QCOMPARE(queue.keptFromScreen(), 0);
    const notify::NoticeQueue::Decision b = queue.arrive(notice(u"b"_s), false, false, {true});
    QCOMPARE(b.arrival, Arrival::Replace);
    queue.putBack(notice(u"a"_s), a);
    QCOMPARE(queue.keptFromScreen(), 1);
    QCOMPARE(queue.arrive(notice(u"c"_s), false, false, {false}).arrival, Arrival::Queued);
    QCOMPARE(queue.keptFromScreen(), 2);
    QCOMPARE(waitingIds(queue), (QStringList{u"c"_s, u"a"_s}));
    // Back to 0 once nothing waits.
    queue.takeNext();
    QCOMPARE(queue.keptFromScreen(), 2);
    queue.takeNext();
    QCOMPARE(queue.keptFromScreen(), 0);
    QCOMPARE(queue.summaryText(5), u"5 bildirim daha — Son bildirimler'e bakın"_s);
}

void TestNotificationQueue::replacedTextsShowWhenTheTurnComes()
{
    notify::NoticeQueue queue = holding({u"a"_s, u"b"_s});
    QVERIFY(queue.replaceTexts(u"a"_s, u"Yeni"_s, u"metin"_s));
    QVERIFY(!queue.replaceTexts(u"c"_s, u"Yeni"_s, u"metin"_s));
    queue.remove(u"b"_s);
    const std::optional<notify::NoticeQueue::Waiting> next = queue.takeNext();
    QCOMPARE(next->notice.id, u"a"_s);
    QCOMPARE(next->notice.title, u"Yeni"_s);
    QCOMPARE(next->notice.text, u"metin"_s);
}

void TestNotificationQueue::clearForgetsTheLosses()
{
    notify::NoticeQueue queue = holding(ids(u"p"_s, 1, Max + 1));
    QCOMPARE(queue.dropped(), 1);
    QCOMPARE(queue.keptFromScreen(), Max + 1);
    queue.clear();
    QVERIFY(queue.idle());
    QCOMPARE(queue.keptFromScreen(), 0);
    QVERIFY(!queue.takeReport());
}

QTEST_APPLESS_MAIN(TestNotificationQueue)
#include "tst_notification_queue.moc"
