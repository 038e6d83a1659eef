// The rules of the notices waiting for a pop-up, on values alone: what becomes of an arriving notice for a
// given state of the grid, which one is next, when the report of the lost ones is due.
#include "notify/NoticeQueue.h"

#include <QTest>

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

QStringList waitingIds(const notify::NoticeQueue &queue)
{
    QStringList result;
    for (const notify::Notice &n : queue.waiting())
        result.append(n.id);
    return result;
}

// A queue that holds these, each arrived at a full grid.
notify::NoticeQueue holding(const QStringList &waiting)
{
    notify::NoticeQueue queue;
    for (const QString &id : waiting)
        queue.arrive(notice(id), false, false);
    return queue;
}

} // namespace

class TestNotificationQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void arrival_data();
    void arrival();
    void nextIsTheOldestThenTheReport();
    void requeuedGoFirstAndTheNewestMakeWay();
    void replacedTextsShowWhenTheTurnComes();
    void clearForgetsTheLosses();
};

void TestNotificationQueue::arrival_data()
{
    QTest::addColumn<QStringList>("waiting");
    QTest::addColumn<bool>("cellFree");
    QTest::addColumn<bool>("onScreen");
    QTest::addColumn<QString>("id");
    QTest::addColumn<Arrival>("expected");
    QTest::addColumn<QStringList>("waitingAfter");
    QTest::addColumn<int>("dropped");

    const QStringList none;
    QTest::newRow("free cell") << none << true << false << u"a"_s << Arrival::Show << none << 0;
    QTest::newRow("free cell, on screen already: shown again")
        << none << true << true << u"a"_s << Arrival::Show << none << 0;
    QTest::newRow("free cell, a twin waits: the twin goes")
        << QStringList{u"a"_s, u"b"_s} << true << false << u"a"_s << Arrival::Show << QStringList{u"b"_s} << 0;
    QTest::newRow("full grid") << QStringList{u"a"_s} << false << false << u"b"_s << Arrival::Queued
                               << QStringList{u"a"_s, u"b"_s} << 0;
    QTest::newRow("full grid, on screen") << none << false << true << u"a"_s << Arrival::Duplicate << none << 0;
    QTest::newRow("full grid, waiting") << QStringList{u"a"_s} << false << false << u"a"_s << Arrival::Duplicate
                                        << QStringList{u"a"_s} << 0;
    QTest::newRow("full queue: the oldest makes way")
        << ids(u"p"_s, 1, Max) << false << false << u"new"_s << Arrival::Queued
        << ids(u"p"_s, 2, Max) + QStringList{u"new"_s} << 1;
    QTest::newRow("full queue: the oldest page's notice makes way, the own stay")
        << QStringList{u"o1"_s} + ids(u"p"_s, 1, Max - 1) << false << false << u"new"_s << Arrival::Queued
        << QStringList{u"o1"_s} + ids(u"p"_s, 2, Max - 1) + QStringList{u"new"_s} << 1;
    QTest::newRow("queue of own notices: a page's notice is lost")
        << ids(u"o"_s, 1, Max) << false << false << u"p"_s << Arrival::Dropped << ids(u"o"_s, 1, Max) << 1;
    QTest::newRow("queue of own notices: another own one waits beyond the bound")
        << ids(u"o"_s, 1, Max) << false << false << u"o99"_s << Arrival::Queued
        << ids(u"o"_s, 1, Max) + QStringList{u"o99"_s} << 0;
}

void TestNotificationQueue::arrival()
{
    QFETCH(QStringList, waiting);
    QFETCH(bool, cellFree);
    QFETCH(bool, onScreen);
    QFETCH(QString, id);
    QFETCH(Arrival, expected);
    QFETCH(QStringList, waitingAfter);
    QFETCH(int, dropped);
    notify::NoticeQueue queue = holding(waiting);
    QCOMPARE(queue.dropped(), 0);
    QCOMPARE(queue.arrive(notice(id), cellFree, onScreen), expected);
    QCOMPARE(waitingIds(queue), waitingAfter);
    QCOMPARE(queue.dropped(), dropped);
}

void TestNotificationQueue::nextIsTheOldestThenTheReport()
{
    notify::NoticeQueue queue = holding(ids(u"p"_s, 1, Max + 3));
    QCOMPARE(queue.dropped(), 3);
    QVERIFY(!queue.takeReport()); // not while notices wait
    for (int i = 4; i <= Max + 3; ++i)
        QCOMPARE(queue.takeNext()->id, u"p%1"_s.arg(i));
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

void TestNotificationQueue::requeuedGoFirstAndTheNewestMakeWay()
{
    notify::NoticeQueue queue = holding(ids(u"p"_s, 1, Max - 1));
    queue.requeue({notice(u"back1"_s), notice(u"back2"_s), notice(u"o1"_s)});
    QCOMPARE(queue.waiting().size(), Max);
    QCOMPARE(waitingIds(queue).mid(0, 4), (QStringList{u"back1"_s, u"back2"_s, u"o1"_s, u"p1"_s}));
    QCOMPARE(waitingIds(queue).constLast(), u"p%1"_s.arg(Max - 3));
    QCOMPARE(queue.dropped(), 2);
}

void TestNotificationQueue::replacedTextsShowWhenTheTurnComes()
{
    notify::NoticeQueue queue = holding({u"a"_s, u"b"_s});
    QVERIFY(queue.replaceTexts(u"b"_s, u"Yeni"_s, u"metin"_s));
    QVERIFY(!queue.replaceTexts(u"c"_s, u"Yeni"_s, u"metin"_s));
    queue.remove(u"a"_s);
    const std::optional<notify::Notice> next = queue.takeNext();
    QCOMPARE(next->id, u"b"_s);
    QCOMPARE(next->title, u"Yeni"_s);
    QCOMPARE(next->text, u"metin"_s);
}

void TestNotificationQueue::clearForgetsTheLosses()
{
    notify::NoticeQueue queue = holding(ids(u"p"_s, 1, Max + 1));
    QCOMPARE(queue.dropped(), 1);
    queue.clear();
    QVERIFY(queue.idle());
    QVERIFY(!queue.takeReport());
}

QTEST_APPLESS_MAIN(TestNotificationQueue)
#include "tst_notification_queue.moc"
