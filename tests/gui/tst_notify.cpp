// The notification pop-ups: placement on the screen grid, the animation in ticks, the queue, the
// painting, the clicks, and one pop-up on the real X server with the real timer.
#include "PageNotice.h"
#include "e2e/ProgramHarness.h"
#include "fakes/FakeDesktop.h"
#include "notify/CloseButton.h"
#include "notify/MissedNotices.h"
#include "notify/NoticeBridge.h"
#include "notify/NoticeLabel.h"
#include "notify/NoticeQueue.h"
#include "notify/NotificationWindow.h"
#include "notify/PopupGeometry.h"
#include "notify/PopupManager.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(notify::NotificationWindow::State)

using namespace Qt::StringLiterals;
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// A manager stepped by hand on a 1920 x 1040 work area with 250 x 150 pop-ups.
struct Fixture {
    fakes::FakeDesktop desktop;
    notify::PopupManager notify{desktop};

    Fixture()
    {
        notify.setManualTicks(true);
        desktop.setWorkArea(QSize(1920, 1040));
        // The pointer away from the pop-ups (a test before may have left it on one): one it points at keeps
        // its cell in a flood.
        QCursor::setPos(0, 0);
    }

    void show(const QString &id, int delay = 15000)
    {
        notify.notify({QStringLiteral("Başlık"), QStringLiteral("Mesaj"), id, delay});
    }

    // Runs n ticks, then the queued closes and deferred deletions they caused.
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            notify.animationTick();
        settle();
    }

    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    notify::NotificationWindow *popup(const QString &id) const
    {
        for (notify::NotificationWindow *form : notify.popups())
            if (form->notice().id == id) return form;
        return nullptr;
    }

    notify::NotificationWindow *popupWithText(const QString &text) const
    {
        for (notify::NotificationWindow *form : notify.popups())
            if (form->notice().text == text && !form->finished()) return form;
        return nullptr;
    }

    // Ticks one at a time until done() holds; the number of ticks it took, or -1 after maxTicks.
    int tickUntil(const std::function<bool()> &done, int maxTicks)
    {
        for (int n = 1; n <= maxTicks; ++n) {
            tick();
            if (done()) return n;
        }
        return -1;
    }
};

// The main window as the notice bridge sees it: hidden in the tray, not closing.
class TrayHost : public notify::NoticeHost {
public:
    bool hostClosing() const override { return false; }
    QString hostCaption() const override { return QStringLiteral("Velmora Alarm"); }
    QUrl hostPageUrl() const override { return QUrl(QStringLiteral("http://127.0.0.1/")); }
    void showProgram() override {}
};

QString consoleNotice(const QString &title, const QString &text)
{
    return QStringLiteral(R"({"ntype":0,"ntitle":"%1","nmsg":"%2","nsound":false})").arg(title, text);
}

// Ticks a 15-second pop-up lives on screen: growing (its first step taken when it is created),
// showing and shrinking.
constexpr int DisplayCycleTicks = 828;

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The window's place and size on the X server, as xwininfo reads them.
QRect serverGeometry(const QWidget *window)
{
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())});
    const auto field = [&info](const QString &name) {
        const qsizetype at = info.indexOf(name);
        return at < 0 ? -1 : info.mid(at + name.size()).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
    };
    return QRect(field(QStringLiteral("Absolute upper-left X:")), field(QStringLiteral("Absolute upper-left Y:")),
                 field(QStringLiteral("Width:")), field(QStringLiteral("Height:")));
}

} // namespace

class TestNotify : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void activeWindowIsTheProgramsOwn();
    void placement_data();
    void placement();
    void freedBottomCellIsTakenFirst();
    void secondManagerLeavesTheFirstsCells();
    void fullGridQueuesUntilACellIsFree();
    void waitingForACellShowsWhenOneFrees();
    void queuedDuplicatesAreDropped();
    void fullQueueDropsOldestAndReportsOnceDrained();
    void dropReportWaitsForACellAndCountsOn();
    void floodNeverBuriesTheNewest();
    void newestTakesTheOldestCell_data();
    void newestTakesTheOldestCell();
    void floodKeepsEveryNoticeInTheListInOrder();
    void listViewIsToldOncePerFrameInAFlood();
    void floodSoundsOncePerGapTheNewests();
    void programsOwnNoticesAreNeverDropped_data();
    void programsOwnNoticesAreNeverDropped();
    void hugeNoticesAreKeptCut();
    void growShowShrinkInTicks_data();
    void growShowShrinkInTicks();
    void closePopupWhileGrowingShrinksFromCurrentHeight();
    void closePopupEndsEndlessPopup();
    void findPopupMatchesExactlyUntilTheWindowIsGone();
    void layoutForThePopupSize();
    void optionsButton();
    void paintsTheGoldenBackground();
    void clicks_data();
    void clicks();
    void hoverUnderlinesMessage();
    void notifyListClearEmptiesQueueAndClosesAll();
    void realPopupOnTheXServer();
    void viewableBeforeAnyTick();
    void spareWindowIsTakenAndReplaced();
    void realCellFreedShowsBeforeQueueTick();
};

void TestNotify::placement_data()
{
    QTest::addColumn<int>("index"); // 1-based order of the notice
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("startTop");
    QTest::addColumn<int>("finalTop");
    QTest::newRow("first") << 1 << 1670 << 1040 << 888;
    QTest::newRow("second") << 2 << 1670 << 890 << 738;
    QTest::newRow("sixth, top of first column") << 6 << 1670 << 290 << 138;
    QTest::newRow("seventh, bottom of second column") << 7 << 1420 << 1040 << 888;
    QTest::newRow("last of 42") << 42 << 170 << 290 << 138;
}

void TestNotify::placement()
{
    QFETCH(int, index);
    QFETCH(int, left);
    QFETCH(int, startTop);
    QFETCH(int, finalTop);
    Fixture f;
    for (int i = 1; i <= index; ++i)
        f.show(QString::number(i));
    notify::NotificationWindow *form = f.popup(QString::number(index));
    QVERIFY(form);
    QCOMPARE(form->winLeft(), left);
    QCOMPARE(form->winTop(), startTop - 4); // the first growth step comes with the window
    QCOMPARE(form->winHeight(), 4);
    QCOMPARE(form->top(), startTop);
    f.tick(38);
    QCOMPARE(form->winTop(), finalTop);
    QCOMPARE(form->winHeight(), 152);
    QCOMPARE(form->winTop() + form->winHeight(), startTop); // bottom edge fixed
    QCOMPARE(f.notify.popupCount(), index);
}

void TestNotify::freedBottomCellIsTakenFirst()
{
    Fixture f;
    f.show(QStringLiteral("a"));
    f.show(QStringLiteral("b"));
    f.tick(38);
    f.popup(QStringLiteral("a"))->onCloseClicked();
    Fixture::settle();
    QVERIFY(!f.popup(QStringLiteral("a")));
    QCOMPARE(f.notify.popupCount(), 1);
    f.show(QStringLiteral("c"));
    notify::NotificationWindow *c = f.popup(QStringLiteral("c"));
    QCOMPARE(c->row(), 1);
    QCOMPARE(c->column(), 1);
    QCOMPARE(c->winTop(), 1040 - 4);
    QCOMPARE(f.popup(QStringLiteral("b"))->row(), 2);
}

void TestNotify::secondManagerLeavesTheFirstsCells()
{
    Fixture first;
    first.show(QStringLiteral("a"));
    QCOMPARE(first.popup(QStringLiteral("a"))->row(), 1);
    Fixture second;
    second.show(QStringLiteral("x"));
    QCOMPARE(second.popup(QStringLiteral("x"))->row(), 1);
    QCOMPARE(second.popup(QStringLiteral("x"))->column(), 1);
    // The first manager's bottom cell is still its own: its next pop-up goes above it.
    first.show(QStringLiteral("b"));
    QCOMPARE(first.popup(QStringLiteral("b"))->row(), 2);
    QCOMPARE(first.popup(QStringLiteral("b"))->column(), 1);
    QCOMPARE(first.notify.takenCells(), 2);
    QCOMPARE(second.notify.takenCells(), 1);
}

void TestNotify::fullGridQueuesUntilACellIsFree()
{
    // Every pop-up stays until it is closed: none gives its cell up, the newest waits.
    Fixture f;
    for (int i = 1; i <= 42; ++i)
        f.show(QString::number(i), -1);
    QSignalSpy spy(&f.notify, &notify::NotificationManager::noticeAccepted);
    f.show(QStringLiteral("43"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(f.notify.popups().size(), 42);
    QCOMPARE(f.notify.queue().size(), 1);
    QVERIFY(!f.notify.findPopup(QStringLiteral("43")));
    QVERIFY(!f.notify.summaryPopup()); // no cell for it either

    f.notify.queueTick(); // still no room
    QCOMPARE(f.notify.queue().size(), 1);

    f.tick(38);
    f.popup(QStringLiteral("9"))->onCloseClicked(); // row 3 of column 2
    Fixture::settle();
    f.notify.queueTick();
    QVERIFY(f.notify.queue().isEmpty());
    notify::NotificationWindow *late = f.popup(QStringLiteral("43"));
    QVERIFY(late);
    QCOMPARE(late->row(), 3);
    QCOMPARE(late->column(), 2);
    QCOMPARE(spy.count(), 2); // told again as it shows
    QCOMPARE(spy.at(1).at(0).value<notify::Notice>().id, QStringLiteral("43"));
    QCOMPARE(f.notify.popupCount(), 42);
}

void TestNotify::waitingForACellShowsWhenOneFrees()
{
    // The first pop-up is pointed at, the others stay until they are closed: what comes waits, newest first.
    Fixture f;
    f.show(QStringLiteral("1"), 1000); // bottom right; gone on tick 128
    for (int i = 2; i <= 42; ++i)
        f.show(QString::number(i), -1);
    f.tick(38);
    notify::NotificationWindow *first = f.popup(QStringLiteral("1"));
    QVERIFY(QTest::qWaitForWindowExposed(first));
    QTest::mouseMove(first, first->rect().center());
    QTRY_VERIFY(first->underMouse());
    f.show(QStringLiteral("late"));
    f.show(QStringLiteral("later"));
    QCOMPARE(f.notify.queue().size(), 2);
    QCOMPARE(f.notify.queue().constFirst().id, QStringLiteral("later"));

    // On the tick that the first pop-up has shrunk away, not at the queue timer's next tick.
    f.tick(128 - 38 - 1);
    QVERIFY(!f.popup(QStringLiteral("later")));
    f.tick();
    notify::NotificationWindow *later = f.popup(QStringLiteral("later"));
    QVERIFY(later);
    QCOMPARE(later->row(), 1);
    QCOMPARE(later->column(), 1);
    QCOMPARE(later->winTop(), 1040 - 4);
    QCOMPARE(f.notify.queue().size(), 1);

    // A pop-up closed by hand gives its cell up at once too.
    f.popup(QStringLiteral("20"))->onCloseClicked();
    Fixture::settle();
    notify::NotificationWindow *late = f.popup(QStringLiteral("late"));
    QVERIFY(late);
    QCOMPARE(late->row(), 2);
    QCOMPARE(late->column(), 4);
    QVERIFY(f.notify.queue().isEmpty());
    QCOMPARE(f.notify.popupCount(), 42);
}

void TestNotify::queuedDuplicatesAreDropped()
{
    Fixture f;
    for (int i = 1; i <= 42; ++i)
        f.show(QString::number(i), -1);
    QSignalSpy spy(&f.notify, &notify::NotificationManager::noticeAccepted);
    f.show(QStringLiteral("7"));    // on screen
    f.show(QStringLiteral("wait")); // queued
    f.show(QStringLiteral("wait")); // queued already
    QCOMPARE(f.notify.queue().size(), 1);
    QCOMPARE(f.notify.queue().constFirst().id, QStringLiteral("wait"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(f.notify.droppedCount(), 0); // a duplicate is no loss
}

void TestNotify::fullQueueDropsOldestAndReportsOnceDrained()
{
    Fixture f;
    for (int i = 1; i <= 42; ++i)
        f.show(QString::number(i));
    QSignalSpy dropped(&f.notify, &notify::NotificationManager::droppedCountChanged);
    const int arrivals = notify::NoticeQueue::MaxQueued + 5;
    for (int i = 1; i <= arrivals; ++i)
        f.show(QStringLiteral("w%1").arg(i));
    // On screen the 41 newest and the summary; the rest gave their cells up: the 42 that were up and the
    // oldest arrivals. The newest 40 of them wait, newest first; the others are counted.
    const int replaced = 42 + arrivals - 41;
    const int lost = replaced - notify::NoticeQueue::MaxQueued;
    for (int i = arrivals - 40; i <= arrivals; ++i)
        QVERIFY(f.popup(QStringLiteral("w%1").arg(i)));
    QCOMPARE(f.notify.queue().size(), notify::NoticeQueue::MaxQueued);
    QCOMPARE(f.notify.queue().constFirst().id, QStringLiteral("w%1").arg(arrivals - 41));
    QCOMPARE(f.notify.queue().constLast().id, QString::number(lost + 1));
    QCOMPARE(f.notify.droppedCount(), lost);
    QCOMPARE(dropped.count(), lost);
    QCOMPARE(dropped.constLast().at(0).toInt(), lost);
    f.notify.queueTick();
    QCOMPARE(f.notify.queue().size(), notify::NoticeQueue::MaxQueued);

    // The 42 go together: the waiting notices take their cells newest first, then the report comes.
    const QString reportText = QStringLiteral("%1 bildirim gösterilemedi").arg(lost);
    Fixture::settle();
    f.tick(DisplayCycleTicks - 1);
    QVERIFY(!f.popupWithText(reportText));
    f.tick();
    QVERIFY(f.notify.queue().isEmpty());
    QCOMPARE(f.popup(QStringLiteral("w%1").arg(arrivals - 41))->row(), 1);
    QCOMPARE(f.popup(QStringLiteral("w%1").arg(arrivals - 41))->column(), 1);
    QVERIFY(f.popup(QString::number(lost + 1)));
    notify::NotificationWindow *report = f.popupWithText(reportText);
    QVERIFY(report);
    QCOMPARE(report->notice().title, QStringLiteral("Velmora Alarm"));
    QCOMPARE(report->notice().displayMs, 300000);
    QCOMPARE(report->row(), 5); // the 41st cell
    QCOMPARE(report->column(), 7);
    QCOMPARE(f.notify.droppedCount(), 0);
    QCOMPARE(dropped.constLast().at(0).toInt(), 0);
    QCOMPARE(f.notify.popupCount(), notify::NoticeQueue::MaxQueued + 1);
}

void TestNotify::dropReportWaitsForACellAndCountsOn()
{
    // One cell: each notice takes it from the one before, which waits; the waiting come back one by one,
    // and the report has to wait for the cell after the last of them.
    Fixture f;
    f.desktop.setWorkArea(QSize(250, 150));
    f.show(QStringLiteral("first"), 0);
    for (int i = 1; i <= notify::NoticeQueue::MaxQueued + 1; ++i)
        f.show(QStringLiteral("w%1").arg(i), 0);
    QVERIFY(f.popup(QStringLiteral("w%1").arg(notify::NoticeQueue::MaxQueued + 1)));
    QCOMPARE(f.notify.droppedCount(), 1);
    const auto drained = [&] { return f.notify.queue().isEmpty(); };
    QVERIFY(f.tickUntil(drained, 100 * 80) > 0);
    QVERIFY(f.popup(QStringLiteral("w1")));
    QCOMPARE(f.notify.droppedCount(), 1);

    // A second flood before the report had a cell: its losses are added, and the report waits for its end.
    for (int i = 1; i <= notify::NoticeQueue::MaxQueued + 3; ++i)
        f.show(QStringLiteral("v%1").arg(i), 0);
    QCOMPARE(f.notify.droppedCount(), 4);
    QVERIFY(f.tickUntil(drained, 100 * 80) > 0);
    QVERIFY(!f.popupWithText(QStringLiteral("1 bildirim gösterilemedi")));
    const QString report = QStringLiteral("4 bildirim gösterilemedi");
    QVERIFY(f.tickUntil([&] { return f.popupWithText(report) != nullptr; }, 80) > 0);
    QCOMPARE(f.notify.droppedCount(), 0);
    QVERIFY(!f.notify.queueTimerRunning());
}

void TestNotify::floodNeverBuriesTheNewest()
{
    Fixture f;
    TrayHost host;
    notify::NoticeBridge bridge(&host, &f.notify);
    QSignalSpy dropped(&f.notify, &notify::NotificationManager::droppedCountChanged);
    for (int i = 1; i <= 2000; ++i)
        bridge.onPageNotice(pageNotice(consoleNotice(QStringLiteral("Yoğun"), QStringLiteral("bildirim %1").arg(i))));
    const QString same = consoleNotice(QStringLiteral("Aynı"), QStringLiteral("hep aynı"));
    for (int i = 0; i < 1000; ++i)
        bridge.onPageNotice(pageNotice(same));
    bridge.onPageNotice(pageNotice(consoleNotice(QStringLiteral("Son"), QStringLiteral("en yeni"))));
    // The newest is on screen at once, before any tick, and so are the 40 before it (the identical ones once).
    QVERIFY(f.popupWithText(QStringLiteral("en yeni")));
    QVERIFY(f.popupWithText(QStringLiteral("hep aynı")));
    for (int i = 2000 - 38; i <= 2000; ++i)
        QVERIFY(f.popupWithText(QStringLiteral("bildirim %1").arg(i)));
    QCOMPARE(f.notify.queue().size(), notify::NoticeQueue::MaxQueued);
    // One pop-up tells of the rest: all but the 41 on screen.
    const int distinct = 2002, keptAway = distinct - 41;
    QVERIFY(f.notify.summaryPopup());
    Fixture::settle();
    QCOMPARE(f.notify.summaryPopup()->notice().text, notify::NoticeQueue::summaryText(keptAway));
    QCOMPARE(f.notify.popups().size(), 42);

    std::set<notify::NotificationWindow *> sameShown;
    QVERIFY(f.tickUntil(
                [&] {
                    for (notify::NotificationWindow *form : f.notify.popups())
                        if (form->notice().title == QStringLiteral("Aynı")) sameShown.insert(form);
                    return f.notify.queue().isEmpty();
                },
                2 * DisplayCycleTicks) > 0);
    QCOMPARE(sameShown.size(), size_t(1));

    // Then the report, with every notice that the full queue pushed out: all but the screen's 41 and the queue's.
    const int lost = keptAway - notify::NoticeQueue::MaxQueued;
    const QString report = QStringLiteral("%1 bildirim gösterilemedi").arg(lost);
    QVERIFY(f.tickUntil([&] { return f.popupWithText(report) != nullptr; }, DisplayCycleTicks) > 0);
    QCOMPARE(f.notify.droppedCount(), 0);
    QCOMPARE(dropped.at(dropped.count() - 2).at(0).toInt(), lost);
}

void TestNotify::newestTakesTheOldestCell_data()
{
    // 42 pop-ups up ("1" the oldest), then the arrivals "n1", "n2", ...
    QTest::addColumn<int>("endless"); // the first this many stay until they are closed
    QTest::addColumn<int>("pointed"); // the pop-up under the mouse; 0: none
    QTest::addColumn<int>("arrivals");
    QTest::addColumn<QStringList>("gone");  // no longer on screen: they wait, newest first
    QTest::addColumn<QPoint>("newestCell"); // row and column of the newest; (0, 0): it waits
    QTest::addColumn<int>("queued");
    QTest::addColumn<int>("dropped");
    QTest::addColumn<int>("summary"); // the summary's count; 0: none on screen
    QTest::newRow("full grid: the oldest and the next give their cells up")
        << 0 << 0 << 1 << QStringList{u"2"_s, u"1"_s} << QPoint(1, 1) << 2 << 0 << 2;
    QTest::newRow("the one under the mouse stays")
        << 0 << 1 << 1 << QStringList{u"3"_s, u"2"_s} << QPoint(2, 1) << 2 << 0 << 2;
    QTest::newRow("one that requires interaction stays")
        << 2 << 0 << 1 << QStringList{u"4"_s, u"3"_s} << QPoint(3, 1) << 2 << 0 << 2;
    QTest::newRow("none may give its cell up: the newest waits")
        << 42 << 0 << 1 << QStringList{u"n1"_s} << QPoint(0, 0) << 1 << 0 << 0;
    QTest::newRow("one may: the newest takes it, the summary waits")
        << 41 << 0 << 2 << QStringList{u"n1"_s, u"42"_s} << QPoint(6, 7) << 2 << 0 << 0;
    // 142 notices, 41 on screen: 101 kept away, 40 of them waiting.
    QTest::newRow("a burst beyond the queue")
        << 0 << 0 << 100 << QStringList{u"n59"_s, u"n58"_s} << QPoint(-1, -1) << 40 << 61 << 101;
}

void TestNotify::newestTakesTheOldestCell()
{
    QFETCH(int, endless);
    QFETCH(int, pointed);
    QFETCH(int, arrivals);
    QFETCH(QStringList, gone);
    QFETCH(QPoint, newestCell);
    QFETCH(int, queued);
    QFETCH(int, dropped);
    QFETCH(int, summary);
    Fixture f;
    for (int i = 1; i <= 42; ++i)
        f.show(QString::number(i), i <= endless ? -1 : 15000);
    f.tick(38);
    if (pointed > 0) {
        notify::NotificationWindow *form = f.popup(QString::number(pointed));
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTest::mouseMove(form, form->rect().center());
        QTRY_VERIFY(form->underMouse());
    }
    const QList<notify::NotificationWindow *> before = f.notify.popups();
    for (int i = 1; i <= arrivals; ++i)
        f.show(u"n%1"_s.arg(i));
    const QString newest = u"n%1"_s.arg(arrivals);

    // The newest is up at once, in the cell the oldest gave up; what gave its cell up waits, unopened.
    for (const QString &id : std::as_const(gone))
        QVERIFY2(!f.notify.findPopup(id) && f.notify.findQueued(id), qPrintable(id));
    QCOMPARE(f.notify.queue().mid(0, gone.size()).size(), gone.size());
    for (qsizetype i = 0; i < gone.size(); ++i)
        QCOMPARE(f.notify.queue().at(i).id, gone.at(i));
    QCOMPARE(f.notify.queue().size(), queued);
    QCOMPARE(f.notify.droppedCount(), dropped);
    QCOMPARE(f.notify.takenCells(), 42);
    QCOMPARE(f.notify.popupCount(), 42);
    notify::NotificationWindow *shown = f.popup(newest);
    QCOMPARE(shown != nullptr, newestCell != QPoint(0, 0));
    if (shown && newestCell.x() > 0) {
        QCOMPARE(shown->row(), newestCell.x());
        QCOMPARE(shown->column(), newestCell.y());
    }
    notify::NotificationWindow *told = f.notify.summaryPopup();
    QCOMPARE(told != nullptr, summary > 0);

    // A pop-up that gives its cell up leaves at once, without shrinking (its window grows anew for the newest);
    // the others go on as they were. The summary tells the count of the notices kept from the screen.
    Fixture::settle();
    if (told) QCOMPARE(told->notice().text, u"%1 bildirim daha — Son bildirimler'e bakın"_s.arg(summary));
    for (notify::NotificationWindow *form : f.notify.popups())
        QVERIFY(form->state() != notify::NotificationWindow::State::Shrinking);
    if (shown) {
        QCOMPARE(shown->state(), notify::NotificationWindow::State::Growing);
        QCOMPARE(shown->winHeight(), notify::PopupGeometry::StepPx);
        QVERIFY(before.contains(shown)); // the window of the one it replaced
    }
    for (notify::NotificationWindow *form : before)
        if (f.notify.popups().contains(form) && form->notice().id.toInt() > 0)
            QCOMPARE(form->winHeight(), notify::PopupGeometry::grownHeight(notify::PopupGeometry::Height));

    // The summary's count rises with the flood, in the same pop-up.
    if (told) {
        f.show(u"more"_s);
        QCOMPARE(f.notify.summaryPopup(), told);
        // Within the next frame.
        QTRY_COMPARE(told->notice().text, u"%1 bildirim daha — Son bildirimler'e bakın"_s.arg(summary + 1));
        QVERIFY(f.popup(u"more"_s));
    }
}

void TestNotify::floodKeepsEveryNoticeInTheListInOrder()
{
    // The notices as the tray's list "Son bildirimler" holds them: every one, in its order, none opened.
    Fixture f;
    TrayHost host;
    notify::NoticeBridge bridge(&host, &f.notify);
    QWidget window;
    notify::MissedNotices missed(f.desktop, &window);
    QObject::connect(&bridge, &notify::NoticeBridge::noticeShown, &missed, &notify::MissedNotices::add);
    QStringList sent;
    for (int i = 1; i <= notify::MissedNotices::MaxRecent; ++i) {
        sent.prepend(u"bildirim %1"_s.arg(i));
        bridge.onPageNotice(pageNotice(consoleNotice(u"Yoğun"_s, sent.constFirst())));
    }
    QVERIFY(f.popupWithText(sent.constFirst()));
    QCOMPARE(missed.recent().size(), sent.size());
    for (qsizetype i = 0; i < sent.size(); ++i) {
        QCOMPARE(missed.recent().at(i).text, sent.at(i));
        QVERIFY(!missed.recent().at(i).handled);
    }
    // The pop-ups that gave their cells up were not opened: a click on one of them later is its own.
    f.tick(DisplayCycleTicks + 1);
    QVERIFY(std::none_of(missed.recent().cbegin(), missed.recent().cend(),
                         [](const notify::ShownNotice &n) { return n.handled; }));
}

void TestNotify::listViewIsToldOncePerFrameInAFlood()
{
    // The tray's menu rebuilds the whole list: in a flood it hears of the first change at once and of the
    // rest once, when the gap is over, with the list as it is then.
    fakes::FakeDesktop desktop;
    notify::MissedNotices missed(desktop, nullptr);
    QSignalSpy changed(&missed, &notify::MissedNotices::changed);
    QSignalSpy listChanged(&missed, &notify::MissedNotices::listChanged);
    QList<qsizetype> sizes;
    QObject::connect(&missed, &notify::MissedNotices::listChanged, &missed,
                     [&] { sizes.append(missed.recent().size()); });
    for (int i = 1; i <= 50; ++i) {
        notify::ShownNotice n;
        n.at = QDateTime::currentDateTime();
        n.title = u"Yoğun"_s;
        n.text = u"bildirim %1"_s.arg(i);
        n.id = u"n%1"_s.arg(i);
        missed.add(n);
    }
    QCOMPARE(changed.size(), 50);
    QCOMPARE(listChanged.size(), 1);
    QTRY_COMPARE(listChanged.size(), 2);
    QCOMPARE(sizes, (QList<qsizetype>{1, 50}));
}

void TestNotify::floodSoundsOncePerGapTheNewests()
{
    // A flood of customers' notices, the newest a general one: one sound at once, one more for the newest at
    // the end of the gap; after the gap a notice sounds at once again.
    Fixture f;
    TrayHost host;
    notify::NoticeBridge bridge(&host, &f.notify);
    qint64 now = 0;
    bridge.setSoundClock([&now] { return now; });
    QList<bool> customers;
    bridge.setSoundGate([&customers](bool customer) {
        customers.append(customer);
        return true;
    });
    const auto sounding = [](int kind, int i) {
        return u"{\"ntype\":%1,\"ntitle\":\"Yeni Mesaj\",\"nmsg\":\"Müşteri %2: merhaba\",\"nsound\":true}"_s.arg(kind)
            .arg(i);
    };
    for (int i = 1; i <= 100; ++i)
        bridge.onPageNotice(pageNotice(sounding(2, i)));
    bridge.onPageNotice(pageNotice(sounding(0, 101)));
    QCOMPARE(f.desktop.played.size(), 1);
    QCOMPARE(customers, QList<bool>{true});
    QVERIFY(bridge.soundPending());
    QTRY_COMPARE(f.desktop.played.size(), 2);
    QCOMPARE(customers, (QList<bool>{true, false}));
    // The sounds held back none of the pop-ups: the newest is up.
    QVERIFY(f.popupWithText(u"Müşteri 101: merhaba"_s));
    now += notify::NoticeBridge::MinSoundGapMs;
    bridge.onPageNotice(pageNotice(sounding(2, 102)));
    QCOMPARE(f.desktop.played.size(), 3);
    QVERIFY(!bridge.soundPending());
}

void TestNotify::programsOwnNoticesAreNeverDropped_data()
{
    // Arrivals once the screen is full: "p" a page's notice, "o" one of the program's own about itself, a number
    // before either repeats it.
    QTest::addColumn<QString>("arrivals");
    QTest::addColumn<int>("queued");
    QTest::addColumn<int>("dropped");
    QTest::addColumn<QString>("firstQueued");
    // Each arrival takes the cell of the oldest pop-up, the summary takes one more; what gave its cell up waits,
    // newest first, the oldest of the page's beyond the bound are lost.
    QTest::newRow("page notices only: the oldest makes way")
        << QStringLiteral("45p") << 40 << 6 << QStringLiteral("p4");
    QTest::newRow("own notice waiting through a flood") << QStringLiteral("o 60p") << 40 << 22 << QStringLiteral("p19");
    QTest::newRow("own notice giving its cell up") << QStringLiteral("40p o") << 40 << 2 << QStringLiteral("screen42");
    QTest::newRow("four restarts in a flood")
        << QStringLiteral("50p o 50p o 50p o 50p o") << 40 << 165 << QStringLiteral("p160");
    QTest::newRow("own notices giving their cells up: the page's make way")
        << QStringLiteral("40o 2p o") << 40 << 4 << QStringLiteral("o2");
}

void TestNotify::programsOwnNoticesAreNeverDropped()
{
    QFETCH(QString, arrivals);
    QFETCH(int, queued);
    QFETCH(int, dropped);
    QFETCH(QString, firstQueued);

    Fixture f;
    TrayHost host;
    notify::NoticeBridge bridge(&host, &f.notify);
    for (int i = 1; i <= 42; ++i)
        f.show(QStringLiteral("screen%1").arg(i));
    int pages = 0;
    QStringList own;
    for (const QString &step : arrivals.split(u' ')) {
        const int times = step.size() > 1 ? step.chopped(1).toInt() : 1;
        for (int i = 0; i < times; ++i) {
            if (step.endsWith(u'p')) {
                f.show(QStringLiteral("p%1").arg(++pages));
            } else {
                own.append(QStringLiteral("o%1").arg(own.size() + 1));
                bridge.notify({.title = QStringLiteral("Velmora Alarm"),
                               .text = QStringLiteral("Sayfa yanıt vermediği için yeniden yüklendi."),
                               .id = own.constLast(),
                               .displayMs = 15000});
            }
        }
    }
    QCOMPARE(f.notify.queue().size(), queued);
    QCOMPARE(f.notify.droppedCount(), dropped);
    QCOMPARE(f.notify.queue().constFirst().id, firstQueued);

    // Every one of the program's own notices reaches the screen.
    QSet<QString> shown;
    const int ticks = f.tickUntil(
        [&] {
            for (notify::NotificationWindow *form : f.notify.popups())
                if (form->notice().id.startsWith(u'o')) shown.insert(form->notice().id);
            return f.notify.queue().isEmpty();
        },
        4 * DisplayCycleTicks);
    QVERIFY(ticks > 0);
    for (notify::NotificationWindow *form : f.notify.popups())
        if (form->notice().id.startsWith(u'o')) shown.insert(form->notice().id);
    QCOMPARE(shown, QSet<QString>(own.cbegin(), own.cend()));
}

void TestNotify::hugeNoticesAreKeptCut()
{
    Fixture f;
    TrayHost host;
    notify::NoticeBridge bridge(&host, &f.notify);
    const QString big(300000, QLatin1Char('x'));
    for (int i = 1; i <= 42 + notify::NoticeQueue::MaxQueued + 10; ++i)
        bridge.onPageNotice(pageNotice(consoleNotice(QString::number(i) + big, QString::number(i) + big)));
    Fixture::settle();
    QCOMPARE(f.notify.popups().size(), 42);
    QCOMPARE(f.notify.queue().size(), notify::NoticeQueue::MaxQueued);
    for (const notify::Notice &p : f.notify.queue()) {
        QCOMPARE(p.title.size(), 1000);
        QCOMPARE(p.text.size(), 1000);
        QCOMPARE(p.id.size(), 2003);
    }
    for (const notify::NotificationWindow *form : f.notify.popups()) {
        if (form == f.notify.summaryPopup()) continue;
        QCOMPARE(form->notice().title.size(), 1000);
        QCOMPARE(form->notice().text.size(), 1000);
        QCOMPARE(form->notice().id.size(), 2003);
        QCOMPARE(form->textLabel()->text().size(), 1000);
    }
}

void TestNotify::growShowShrinkInTicks_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("ticksUntilShrinking"); // the tick on which the state becomes 3
    QTest::addColumn<int>("ticksUntilClosed");    // the tick on which the state becomes -1
    // Growth 37 + 1 ticks after the step taken at creation, display Delay / 20 rounded up + 1, shrinking 38 + 1.
    QTest::newRow("15000 ms") << 15000 << 38 + 751 << 828;
    QTest::newRow("0 ms: shrinks two ticks after full height") << 0 << 39 << 39 + 39;
    QTest::newRow("30 ms rounds up") << 30 << 38 + 3 << 38 + 3 + 39;
}

void TestNotify::growShowShrinkInTicks()
{
    QFETCH(int, delay);
    QFETCH(int, ticksUntilShrinking);
    QFETCH(int, ticksUntilClosed);
    Fixture f;
    f.show(QStringLiteral("n"), delay);
    notify::NotificationWindow *form = f.popup(QStringLiteral("n"));
    QCOMPARE(form->state(), notify::NotificationWindow::State::Growing);
    QCOMPARE(form->winHeight(), 4);
    QVERIFY(form->isVisible());
    f.tick(37);
    QCOMPARE(form->winHeight(), 152);
    QCOMPARE(form->state(), notify::NotificationWindow::State::Growing);
    // The ticks place the windows in batches: the widgets know their new place at once.
    QCOMPARE(form->geometry(), QRect(form->winLeft(), form->winTop(), 250, 152));
    QCOMPARE(form->windowHandle()->geometry(), form->geometry());
    f.tick();
    QCOMPARE(form->state(), notify::NotificationWindow::State::Showing);
    f.tick(ticksUntilShrinking - 1 - 38);
    QCOMPARE(form->state(), notify::NotificationWindow::State::Showing);
    f.tick();
    QCOMPARE(form->state(), notify::NotificationWindow::State::Shrinking);
    QCOMPARE(form->winHeight(), 152);
    f.tick(ticksUntilClosed - 1 - ticksUntilShrinking);
    QCOMPARE(form->state(), notify::NotificationWindow::State::Shrinking);
    QCOMPARE(form->winHeight(), 0);
    QCOMPARE(form->winTop(), 1040);
    QVERIFY(!form->isVisible());
    QVERIFY(f.notify.findPopup(QStringLiteral("n")));
    QCOMPARE(f.notify.popupCount(), 1);

    const QPointer<notify::NotificationWindow> watch(form);
    f.notify.animationTick();
    QCOMPARE(form->state(), notify::NotificationWindow::State::Closed);
    Fixture::settle();
    QVERIFY(!watch);
    QVERIFY(!f.notify.findPopup(QStringLiteral("n")));
    QCOMPARE(f.notify.popupCount(), 0);
    QCOMPARE(f.notify.takenCells(), 0);
}

void TestNotify::closePopupWhileGrowingShrinksFromCurrentHeight()
{
    Fixture f;
    f.show(QStringLiteral("g"));
    notify::NotificationWindow *form = f.popup(QStringLiteral("g"));
    f.tick(9);
    QCOMPARE(form->winHeight(), 40);
    f.notify.closePopup(QStringLiteral("g"));
    QCOMPARE(form->state(), notify::NotificationWindow::State::Shrinking);
    QCOMPARE(form->counter(), form->notice().displayMs);
    f.tick();
    QCOMPARE(form->winHeight(), 36);
    QCOMPARE(form->winTop(), 1004);
    f.tick(9);
    QCOMPARE(form->winHeight(), 0);
    const QPointer<notify::NotificationWindow> watch(form);
    f.tick();
    QVERIFY(!watch);
    QCOMPARE(f.notify.popupCount(), 0);
}

void TestNotify::closePopupEndsEndlessPopup()
{
    Fixture f;
    f.show(QStringLiteral("keep"), -1);
    f.show(QStringLiteral("other"), -1);
    f.tick(2000);
    notify::NotificationWindow *form = f.popup(QStringLiteral("keep"));
    QCOMPARE(form->state(), notify::NotificationWindow::State::Showing);
    QCOMPARE(form->winHeight(), 152);
    f.notify.closePopup(QStringLiteral("kee")); // identifiers match exactly
    f.tick();
    QCOMPARE(form->state(), notify::NotificationWindow::State::Showing);
    f.notify.closePopup(QStringLiteral("keep"));
    f.tick(40);
    QVERIFY(!f.popup(QStringLiteral("keep")));
    QCOMPARE(f.popup(QStringLiteral("other"))->state(), notify::NotificationWindow::State::Showing);
}

void TestNotify::findPopupMatchesExactlyUntilTheWindowIsGone()
{
    Fixture f;
    QVERIFY(!f.notify.findPopup(QStringLiteral("x")));
    f.show(QStringLiteral("x"), 0);
    QVERIFY(f.notify.findPopup(QStringLiteral("x")));
    QVERIFY(!f.notify.findPopup(QStringLiteral("X")));
    QVERIFY(!f.notify.findPopup(QString()));
    for (int i = 0; i < 78; ++i)
        f.notify.animationTick();
    QCOMPARE(f.popup(QStringLiteral("x"))->state(), notify::NotificationWindow::State::Closed);
    QVERIFY(f.notify.findPopup(QStringLiteral("x"))); // closed, but its window is not destroyed yet
    Fixture::settle();
    QVERIFY(!f.notify.findPopup(QStringLiteral("x")));
}

void TestNotify::layoutForThePopupSize()
{
    Fixture f;
    f.notify.notify(
        {QStringLiteral("Uzun bir başlık"), QStringLiteral("Satır bir\r\nSatır iki"), QStringLiteral("l"), 0});
    notify::NotificationWindow *form = f.popup(QStringLiteral("l"));
    const QRect popup(0, 0, notify::PopupGeometry::Width, notify::PopupGeometry::Height);
    // Laid out for the full height from the start, whatever height the window has reached: on the
    // server the window shows the top rows of a widget that keeps its grown height.
    QCOMPARE(form->winHeight(), notify::PopupGeometry::StepPx);
    QCOMPARE(form->size(), QSize(popup.width(), notify::PopupGeometry::grownHeight(popup.height())));
    QVERIFY(form->height() >= popup.height());
    QTRY_COMPARE(serverGeometry(form), QRect(form->winLeft(), form->winTop(), popup.width(), form->winHeight()));

    // The close image in the top right corner, named for the keyboard and assistive tools.
    const QRect close = form->closeImage()->geometry();
    QVERIFY(popup.contains(close));
    QVERIFY(close.left() > popup.center().x() && close.bottom() < popup.height() / 4);
    QCOMPARE(form->closeImage()->accessibleName(), QStringLiteral("Kapat"));
    // The title at the top left, beside the close image, two lines high with room for the accents of capitals.
    const notify::NoticeLabel *title = form->titleLabel();
    QCOMPARE(title->text(), QStringLiteral("Uzun bir başlık"));
    QVERIFY(popup.contains(title->geometry()));
    QVERIFY(!title->geometry().intersects(close));
    QVERIFY(title->geometry().left() < popup.width() / 10 && title->geometry().top() < popup.height() / 10);
    QCOMPARE(title->height(),
             notify::NoticeLabel::accentRoom(title->font()) + 2 * QFontMetrics(title->font()).lineSpacing());
    // The message below it, centred, both of its lines shown, CR LF broken as LF.
    QCOMPARE(form->textLabel()->text(), QStringLiteral("Satır bir\nSatır iki"));
    const QRect message = form->textLabel()->geometry();
    QVERIFY(popup.contains(message));
    QVERIFY(!message.intersects(title->geometry()));
    QVERIFY(message.height() >= 2 * form->textLabel()->fontMetrics().height());
    QVERIFY(std::abs(message.center().x() - popup.center().x()) <= 1);
    QVERIFY(std::abs(message.center().y() - popup.center().y()) <= 1);
    QCOMPARE(form->textLabel()->shownLines(), (QStringList{QStringLiteral("Satır bir"), QStringLiteral("Satır iki")}));
    // Both bold, the message larger than the title.
    QVERIFY(form->titleLabel()->font().bold());
    QVERIFY(form->textLabel()->font().bold());
    QVERIFY(form->textLabel()->font().pixelSize() > form->titleLabel()->font().pixelSize());
    // The options button (were it shown) across the bottom row, under the message.
    const QRect options = form->optionsButton()->geometry();
    QVERIFY(popup.contains(options));
    QVERIFY(options.top() > message.bottom());
    QVERIFY(options.bottom() > popup.height() * 3 / 4);
    QVERIFY(options.width() > popup.width() * 3 / 4);
    QVERIFY(std::abs(options.center().x() - popup.center().x()) <= 1);
}

void TestNotify::optionsButton()
{
    Fixture f;
    QMenu menu;
    menu.addAction(QStringLiteral("Seçenek"));
    f.notify.notify({QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("no menu"), 0, true});
    f.notify.setPopupMenu(&menu);
    f.notify.notify({QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("with"), 0, true});
    f.notify.notify({QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("without"), 0, false});
    QVERIFY(f.popup(QStringLiteral("no menu"))->optionsButton()->isHidden());
    QVERIFY(f.popup(QStringLiteral("without"))->optionsButton()->isHidden());
    QToolButton *button = f.popup(QStringLiteral("with"))->optionsButton();
    QVERIFY(!button->isHidden());
    QCOMPARE(button->menu(), &menu);
    QCOMPARE(button->text(), QStringLiteral("Seçenekler"));
}

void TestNotify::paintsTheGoldenBackground()
{
    Fixture f;
    f.notify.notify({QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("p"), 0});
    notify::NotificationWindow *form = f.popup(QStringLiteral("p"));
    f.tick(37); // full height
    QImage image(notify::PopupGeometry::Width, notify::PopupGeometry::Height, QImage::Format_RGB32);
    image.fill(Qt::black);
    form->render(&image);
    const QImage golden = QImage(QStringLiteral(VELMORA_SOURCE_DIR "/tests/golden/popup-background-250x150.png"))
                              .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(golden.size(), image.size());

    // Everywhere but under the controls, the pop-up shows the background as kept beside the tests.
    QList<QRect> controls;
    for (const QWidget *child : form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible()) controls.append(child->geometry());
    int compared = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (std::any_of(controls.cbegin(), controls.cend(), [&](const QRect &r) { return r.contains(x, y); }))
                continue;
            const QRgb shown = image.pixel(x, y), kept = golden.pixel(x, y);
            QVERIFY2(std::abs(qRed(shown) - qRed(kept)) <= 2 && std::abs(qGreen(shown) - qGreen(kept)) <= 2 &&
                         std::abs(qBlue(shown) - qBlue(kept)) <= 2,
                     qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(shown, 0, 16)));
            ++compared;
        }
    // The frame, the bevel and most of the gradient were compared.
    QVERIFY(compared > image.width() * image.height() / 2);
}

void TestNotify::clicks_data()
{
    QTest::addColumn<notify::NotificationWindow::State>("state");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("rightButton");
    QTest::addColumn<bool>("eventFires");
    QTest::addColumn<bool>("closesAtOnce");
    const notify::NotificationWindow::State states[] = {notify::NotificationWindow::State::Growing,
                                                        notify::NotificationWindow::State::Showing,
                                                        notify::NotificationWindow::State::Shrinking};
    const char *names[] = {"growing", "showing", "shrinking"};
    for (int k = 0; k < 3; ++k) {
        const bool shrinking = states[k] == notify::NotificationWindow::State::Shrinking;
        QTest::addRow("%s surface", names[k]) << states[k] << QStringLiteral("surface") << false << true << !shrinking;
        QTest::addRow("%s message", names[k]) << states[k] << QStringLiteral("message") << false << true << !shrinking;
        QTest::addRow("%s title", names[k]) << states[k] << QStringLiteral("title") << false << false << false;
        QTest::addRow("%s close image", names[k]) << states[k] << QStringLiteral("image") << false << false << true;
        QTest::addRow("%s right surface", names[k]) << states[k] << QStringLiteral("surface") << true << false << false;
        QTest::addRow("%s right message", names[k]) << states[k] << QStringLiteral("message") << true << false << false;
    }
}

void TestNotify::clicks()
{
    QFETCH(notify::NotificationWindow::State, state);
    QFETCH(QString, target);
    QFETCH(bool, rightButton);
    QFETCH(bool, eventFires);
    QFETCH(bool, closesAtOnce);
    Fixture f;
    QSignalSpy spy(&f.notify, &notify::NotificationManager::popupClicked);
    f.show(QStringLiteral("c-1"));
    notify::NotificationWindow *form = f.popup(QStringLiteral("c-1"));
    if (state == notify::NotificationWindow::State::Growing) {
        f.tick(29); // 120 pixels: the message is in view
    } else if (state == notify::NotificationWindow::State::Showing) {
        f.tick(45);
    } else {
        f.tick(45);
        f.notify.closePopup(QStringLiteral("c-1"));
        f.tick(2);
    }
    QCOMPARE(form->state(), state);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const int heightBefore = form->winHeight();

    QWidget *widget = form;
    QPoint at(2, 100);
    if (target == QLatin1String("message"))
        widget = form->textLabel();
    else if (target == QLatin1String("title"))
        widget = form->titleLabel();
    else if (target == QLatin1String("image"))
        widget = form->closeImage();
    if (widget != form) at = widget->rect().center();
    const QPointer<notify::NotificationWindow> watch(form);
    QTest::mouseClick(widget, rightButton ? Qt::RightButton : Qt::LeftButton, {}, at);
    Fixture::settle();

    QCOMPARE(spy.count(), eventFires ? 1 : 0);
    if (eventFires) {
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("c-1"));
        QCOMPARE(spy.at(0).at(0).value<QObject *>(), static_cast<QObject *>(form));
    }
    QCOMPARE(watch.isNull(), closesAtOnce);
    QCOMPARE(f.notify.popupCount(), closesAtOnce ? 0 : 1);
    if (!closesAtOnce) {
        QCOMPARE(form->state(), state);
        f.tick();
        if (state == notify::NotificationWindow::State::Shrinking) QCOMPARE(form->winHeight(), heightBefore - 4);
    }
}

void TestNotify::hoverUnderlinesMessage()
{
    Fixture f;
    f.show(QStringLiteral("h"));
    notify::NotificationWindow *form = f.popup(QStringLiteral("h"));
    f.tick(38);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QVERIFY(!form->textLabel()->font().underline());
    QTest::mouseMove(form, QPoint(2, 100));
    QTest::mouseMove(form->textLabel(), form->textLabel()->rect().center());
    QTRY_VERIFY(form->textLabel()->font().underline());
    QTest::mouseMove(form, QPoint(2, 140));
    QTRY_VERIFY(!form->textLabel()->font().underline());
    QVERIFY(form->textLabel()->font().bold());
}

void TestNotify::notifyListClearEmptiesQueueAndClosesAll()
{
    Fixture f;
    f.show(QStringLiteral("a"), -1);
    for (int i = 2; i <= 42; ++i)
        f.show(QString::number(i), -1);
    f.show(QStringLiteral("queued"));
    QCOMPARE(f.notify.queue().size(), 1);
    f.tick(4);
    f.notify.clearQueue();
    QVERIFY(f.notify.queue().isEmpty());
    for (notify::NotificationWindow *form : f.notify.popups())
        QCOMPARE(form->state(), notify::NotificationWindow::State::Shrinking);
    f.tick(6);
    QCOMPARE(f.notify.popupCount(), 0);
    QVERIFY(f.notify.popups().isEmpty());
    f.notify.queueTick();
    QVERIFY(!f.notify.findPopup(QStringLiteral("queued")));
}

void TestNotify::realPopupOnTheXServer()
{
    // An ordinary window has the focus; the pop-up must not take it.
    QWidget active;
    active.setWindowTitle(QStringLiteral("active"));
    active.resize(300, 200);
    active.show();
    active.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&active));

    // An unmanaged window above the window manager's, as a screen locker's is: the pop-ups stay under
    // it (here it covers a corner away from them).
    QWidget locker(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
    locker.setGeometry(0, 0, 40, 40);
    locker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&locker));
    locker.raise();
    e2e::X11 x;
    QVERIFY(x.ok());
    QTRY_COMPARE(x.serverStackingOrder().constLast(), quint32(locker.winId()));

    const std::unique_ptr<platform::Desktop> desktop = platform::createDesktop();
    notify::PopupManager notify(*desktop);
    QVERIFY(!notify.tickRunning());
    QSignalSpy clicks(&notify, &notify::NotificationManager::popupClicked);
    notify.notify({QStringLiteral("Yeni Mesaj"), QStringLiteral("Ayşe\r\nYeni Mesaj"), QStringLiteral("r"), 1500});
    QVERIFY(notify.tickRunning());
    notify::NotificationWindow *form = notify.popups().value(0);
    QVERIFY(form);
    const QPointer<notify::NotificationWindow> watch(form);
    QTRY_COMPARE_WITH_TIMEOUT(form->winHeight(), 152, 5000);

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QString id = QString::number(form->winId());
    QTRY_VERIFY_WITH_TIMEOUT(
        run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains(QStringLiteral("Height: 152")), 3000);
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    QVERIFY2(info.contains(QStringLiteral("Absolute upper-left X:  %1").arg(area.width() - 250)), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("Absolute upper-left Y:  %1").arg(area.height() - 152)), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("Width: 250")), qPrintable(info));
    const QString state = run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_STATE")});
    QVERIFY2(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")), qPrintable(state));
    QVERIFY2(state.contains(QStringLiteral("_NET_WM_STATE_ABOVE")), qPrintable(state));
    QCOMPARE(QApplication::activeWindow(), &active);

    // What the X server shows after growing step by step is the whole pop-up as painted at once,
    // also where earlier steps painted only their strips.
    QImage expected(250, 152, QImage::Format_RGB32);
    expected.fill(Qt::black);
    form->render(&expected);
    QImage shown;
    QTRY_VERIFY_WITH_TIMEOUT((shown = QGuiApplication::primaryScreen()
                                          ->grabWindow(form->winId())
                                          .toImage()
                                          .convertToFormat(QImage::Format_RGB32)) == expected,
                             3000);

    // A window the window manager maps after the pop-up comes under it: the server's stack has the
    // pop-up above the new window's frame.
    QWidget later;
    later.setWindowTitle(QStringLiteral("later"));
    later.setGeometry(form->geometry().adjusted(-40, -40, 40, 40));
    later.show();
    QVERIFY(QTest::qWaitForWindowExposed(&later));
    const QList<quint32> stack = x.serverStackingOrder();
    QVERIFY(stack.contains(x.topLevelOf(later.winId())));
    QVERIFY(stack.indexOf(quint32(form->winId())) > stack.indexOf(x.topLevelOf(later.winId())));
    QVERIFY(stack.indexOf(quint32(form->winId())) < stack.indexOf(quint32(locker.winId())));
    later.close();
    active.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&active));

    // It goes on its own: 1.5 s on screen, then about 0.8 s of shrinking.
    QTRY_VERIFY_WITH_TIMEOUT(watch.isNull(), 8000);
    QCOMPARE(notify.popupCount(), 0);
    QVERIFY(!notify.tickRunning());
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(QApplication::activeWindow(), &active);
}

void TestNotify::viewableBeforeAnyTick()
{
    // No tick runs here: what the X server shows comes from the notice's arrival alone.
    Fixture f;
    f.show(QStringLiteral("now"));
    notify::NotificationWindow *form = f.popup(QStringLiteral("now"));
    QVERIFY(form);
    QVERIFY(form->isVisible());
    const QString id = QString::number(form->winId());
    QTRY_VERIFY_WITH_TIMEOUT(
        run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains(QStringLiteral("IsViewable")), 3000);
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    QVERIFY2(info.contains(QStringLiteral("Height: 4\n")), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("Absolute upper-left Y:  1036")), qPrintable(info));
    QCOMPARE(form->state(), notify::NotificationWindow::State::Growing);
    QCOMPARE(form->winHeight(), 4);
}

void TestNotify::spareWindowIsTakenAndReplaced()
{
    Fixture f;
    f.notify.prepareSpare();
    const QPointer<notify::NotificationWindow> spare(f.notify.sparePopup());
    QVERIFY(spare);
    QVERIFY(!spare->isVisible());
    QVERIFY(f.notify.popups().isEmpty());
    QCOMPARE(f.notify.popupCount(), 0);

    // The next notice takes it, with its own texts; a new spare follows on its timer.
    f.show(QStringLiteral("a"));
    QCOMPARE(f.popup(QStringLiteral("a")), spare.data());
    QVERIFY(spare->isVisible());
    QCOMPARE(spare->textLabel()->text(), QStringLiteral("Mesaj"));
    QCOMPARE(f.notify.sparePopup(), nullptr);
    QVERIFY(f.notify.spareTimerRunning());
    QTRY_VERIFY(f.notify.sparePopup());
    const QPointer<notify::NotificationWindow> next(f.notify.sparePopup());
    QVERIFY(next != spare);
    QVERIFY(!next->isVisible());
    QCOMPARE(f.notify.popups(), QList<notify::NotificationWindow *>{spare.data()});
    QVERIFY(!f.notify.findPopup(QStringLiteral("")));

    // Without a spare a notice builds its window itself.
    delete next.data();
    f.show(QStringLiteral("b"));
    QVERIFY(f.popup(QStringLiteral("b")));
    QVERIFY(f.popup(QStringLiteral("b")) != spare.data());
    QCOMPARE(f.notify.popupCount(), 2);
}

void TestNotify::realCellFreedShowsBeforeQueueTick()
{
    // One cell on the real timers: the second notice takes it at once, and the first, waiting again, comes
    // back when the second has gone, well before the queue timer's 10 s tick; once both have gone no timer
    // is left running.
    fakes::FakeDesktop desktop;
    notify::PopupManager notify(desktop);
    desktop.setWorkArea(QSize(250, 150));
    notify.notify({QStringLiteral("t"), QStringLiteral("birinci"), QStringLiteral("1"), 100});
    notify.notify({QStringLiteral("t"), QStringLiteral("ikinci"), QStringLiteral("2"), 100});
    QVERIFY(notify.findPopup(QStringLiteral("2")));
    QCOMPARE(notify.queue().size(), 1);
    QCOMPARE(notify.queue().constFirst().id, QStringLiteral("1"));
    QVERIFY(notify.queueTimerRunning());
    // Within the second's display cycle, long before the queue timer's tick.
    QTRY_VERIFY_WITH_TIMEOUT(notify.findPopup(QStringLiteral("1")) && !notify.findPopup(QStringLiteral("2")), 8000);
    QVERIFY(notify.queue().isEmpty());
    QVERIFY(!notify.queueTimerRunning());
    QTRY_COMPARE_WITH_TIMEOUT(notify.popupCount(), 0, 8000);
    QTRY_VERIFY_WITH_TIMEOUT(!notify.tickRunning(), 2000);
}

// The live-support rule asks which window of the program is active: the toolkit's focus state, the same
// on X11 and Wayland, never an X property.
void TestNotify::activeWindowIsTheProgramsOwn()
{
    const std::unique_ptr<platform::Desktop> desktop = platform::createDesktop();
    QWidget main;
    main.setWindowTitle(QStringLiteral("Velmora Alarm  "));
    main.resize(300, 200);
    main.show();
    main.activateWindow();
    QTRY_VERIFY(main.isActiveWindow());
    QCOMPARE(desktop->activeWindowCaption(), QStringLiteral("Velmora Alarm"));

    QWidget other;
    other.setWindowTitle(QStringLiteral("Başka pencere"));
    other.resize(300, 200);
    other.show();
    other.activateWindow();
    QTRY_COMPARE(desktop->activeWindowCaption(), QStringLiteral("Başka pencere"));

    other.hide();
    main.hide();
    QTRY_COMPARE(desktop->activeWindowCaption(), QString());
}

QTEST_MAIN(TestNotify)
#include "tst_notify.moc"
