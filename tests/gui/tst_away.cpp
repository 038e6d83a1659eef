// Nobody at the desk: pop-ups that wait while the operator is away (idle time or a locked screen) and
// a report when they are back, customer notices that ring again until opened, the window's call for
// attention, and quiet mode. Clocks are the tests': the fake desktop's idle time and the rings' clock.
#include "PageNotice.h"
#include "app/NoticeAlerts.h"
#include "app/Tray.h"
#include "fakes/FakeDesktop.h"
#include "notify/AwayWatch.h"
#include "notify/MissedNotices.h"
#include "notify/NoticeBridge.h"
#include "notify/NotificationWindow.h"
#include "notify/PopupManager.h"
#include "notify/QuietMode.h"
#include "notify/RepeatRinger.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Wires the notice parts together on a fake desktop and checks what the operator would see and
// hear. A test feeds page notices into the bridge as JSON from console(), moves a clock, and then
// reads the fake's played sounds, the pop-ups, the tray and the state of the alerts. Time runs on
// separate tracks: idleFor() sets the idle time, later() moves nowMs, and run() steps the pop-up
// animation, and moving one leaves the others still. The parts are set to manual checks, so
// nothing happens until one of these helpers calls them. A few tests build a single part without
// the Fixture.
class Host : public notify::NoticeHost {
public:
    bool hostClosing() const override { return false; }
    QString hostCaption() const override { return u"Velmora Alarm"_s; }
    QUrl hostPageUrl() const override { return QUrl(u"http://127.0.0.1/"_s); }
    void showProgram() override { ++shown; }
    int shown = 0;
};

// Fills the number first and the three strings in one call, so a "%3" inside a title stays as it
// is. Title and text go in unescaped and must hold no quote or backslash. console(0, "Genel",
// "bilgi", false) gives {"ntype":0,"ntitle":"Genel","nmsg":"bilgi","nsound":false}.
QString console(int kind, const QString &title, const QString &text, bool sound)
{
    return uR"({"ntype":%1,"ntitle":"%2","nmsg":"%3","nsound":%4})"_s.arg(kind).arg(title, text,
                                                                                    sound ? u"true"_s : u"false"_s);
}

// The program's notice parts on the fake desktop, the animation stepped by hand.
struct Fixture {
    Fixture()
        : manager(desktop), bridge(&host, &manager), missed(desktop, &window), alerts({.desktop = &desktop,
                                                                                       .window = &window,
                                                                                       .notifications = &manager,
                                                                                       .bridge = &bridge,
                                                                                       .missed = &missed,
                                                                                       .tray = &tray})
    {
        desktop.setWorkArea(QSize(1920, 1040));
        // The program's window does not count as in front, so a customer notice can call for
        // attention.
        desktop.inFrontAnswer = false;
        manager.setManualTicks(true);
        // The fixture makes these two links itself: a shown notice enters the list, and a click on
        // its pop-up reaches the list under the same id.
        QObject::connect(&bridge, &notify::NoticeBridge::noticeShown, &missed, &notify::MissedNotices::add);
        QObject::connect(&manager, &notify::NotificationManager::popupClicked, &missed,
                         [this](QObject *, const QString &id) { missed.clicked(id); });
        alerts.awayWatch()->setManualChecks(true);
        // The limit is in seconds, while desktop.idle is in milliseconds: 180 here is met by an
        // idle time of 180000.
        alerts.awayWatch()->setIdleLimit(180);
        // The clocks capture this and read nowMs at each call, so a Fixture has to stay where it
        // was built.
        alerts.ringer()->setClock([this] { return nowMs; });
        bridge.setSoundClock([this] { return nowMs; });
        alerts.ringer()->setInterval(60);
        // A fixed start at 14:00 makes the end times in the hints predictable. It shares nowMs
        // with the rings, so later() moves both together.
        alerts.quietMode()->setClock([this] { return QDateTime(QDate(2026, 5, 6), QTime(14, 0)).addMSecs(nowMs); });
    }
    // Steps the animation for ms of pop-up time.
    void run(int ms)
    {
        // One tick stands for 20 ms: run(2000) makes 100 ticks. A rest counts as a full tick, so
        // run(50) makes 3.
        for (int t = 0; t < ms; t += 20)
            manager.animationTick();
    }
    // Sets the idle time rather than adding to it: idleFor(100) after idleFor(180000) means fresh
    // input. The check is called here because the watch runs on manual checks.
    void idleFor(qint64 ms)
    {
        desktop.idle = ms;
        alerts.awayWatch()->check();
    }
    // Adds to the clock in one jump and checks once at the new time; the moments in between are
    // not visited.
    void later(qint64 ms)
    {
        nowMs += ms;
        alerts.ringer()->check();
        alerts.quietMode()->check();
    }
    // Finds the first unfinished pop-up with this title, or null. Tests look it up anew after
    // running the animation, since it may have finished meanwhile.
    notify::NotificationWindow *popup(const QString &title)
    {
        for (notify::NotificationWindow *w : manager.popups())
            if (w->notice().title == title && !w->finished()) return w;
        return nullptr;
    }
    // Counts from the start of the fixture, so tests compare against an earlier count or a running
    // total.
    qsizetype sounds() const { return desktop.played.size(); }

    // Members are built in this order, whatever the initializer list says. alerts takes pointers
    // to the parts above it, so it has to stay below them; it is then also destroyed before them.
    Host host;
    fakes::FakeDesktop desktop;
    QWidget window;
    notify::PopupManager manager;
    notify::NoticeBridge bridge;
    notify::MissedNotices missed;
    app::Tray tray;
    app::NoticeAlerts alerts;
    qint64 nowMs = 0;
};

} // namespace

// Each test builds its own parts, so no state passes from one to the next. A slot ending in _data
// supplies the rows for the slot of the same name.
class TestAway : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void awayByIdleTimeOrLock_data();
    void awayByIdleTimeOrLock();
    void popupsWaitWhileAwayAndCountAgainFromTheStart();
    void heldPopupsNeedNoTick();
    void reportWhenBack();
    void customerNoticesRingAgainUntilOpened_data();
    void customerNoticesRingAgainUntilOpened();
    void ringsStopAfterTenAndWithoutAnInterval();
    void attentionUntilTheWindowComesForward();
    void quietMode_data();
    void quietMode();
    void quietModeEndsByItself_data();
    void quietModeEndsByItself();
};

void TestAway::awayByIdleTimeOrLock_data()
{
    QTest::addColumn<int>("limitSeconds");
    QTest::addColumn<qint64>("idleMs");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("away");
    QTest::newRow("at the desk") << 180 << qint64(5000) << false << false;
    // The limit itself counts as away: 179999 ms is still below 180 s, 180000 ms is not.
    QTest::newRow("just below the limit") << 180 << qint64(179999) << false << false;
    QTest::newRow("at the limit") << 180 << qint64(180000) << false << true;
    QTest::newRow("locked at the desk") << 180 << qint64(0) << true << true;
    // A limit of 0 switches off only the idle rule; a locked screen still means away.
    QTest::newRow("off, idle long") << 0 << qint64(100000000) << false << false;
    QTest::newRow("off, locked") << 0 << qint64(0) << true << true;
    // A negative idle time means it is unknown and must not be taken for absence.
    QTest::newRow("no idle time known") << 180 << qint64(-1) << false << false;
}

void TestAway::awayByIdleTimeOrLock()
{
    QFETCH(int, limitSeconds);
    QFETCH(qint64, idleMs);
    QFETCH(bool, locked);
    QFETCH(bool, away);
    fakes::FakeDesktop desktop;
    platform::ScreenLock *lock = desktop.createScreenLock(nullptr);
    notify::AwayWatch watch(desktop, lock);
    watch.setManualChecks(true);
    watch.setIdleLimit(limitSeconds);
    QSignalSpy changed(&watch, &notify::AwayWatch::awayChanged);
    desktop.idle = idleMs;
    desktop.setLocked(locked); // a lock is heard at once
    watch.check();
    QCOMPARE(watch.isAway(), away);
    // In the locked rows both the lock and the check after it find the operator away, yet the
    // change may be signalled only once.
    QCOMPARE(changed.size(), away ? 1 : 0);
    // Input (and the screen unlocked) brings the operator back.
    desktop.idle = 10;
    desktop.setLocked(false);
    watch.check();
    QVERIFY(!watch.isAway());
    // One signal for leaving and one for coming back; rows that never went away still have none.
    QCOMPARE(changed.size(), away ? 2 : 0);
    delete lock;
}

void TestAway::popupsWaitWhileAwayAndCountAgainFromTheStart()
{
    Fixture f;
    f.bridge.onPageNotice(pageNotice(console(0, u"Genel"_s, u"bilgi"_s, false)));
    QVERIFY(f.popup(u"Genel"_s));
    f.run(10000); // grown, then 10 of its 15 seconds
    // Growing used part of the 10 seconds, so the counter is somewhat below 10000.
    QVERIFY(f.popup(u"Genel"_s)->counter() > 9000);

    f.idleFor(180000);
    QVERIFY(f.manager.countdownsHeld());
    f.run(60000); // a minute away: it stays
    QCOMPARE(f.popup(u"Genel"_s)->state(), notify::NotificationWindow::State::Showing);
    // One that comes while away waits as well.
    f.bridge.onPageNotice(pageNotice(console(0, u"Sonra"_s, u"gelen"_s, false)));
    f.run(60000);
    QVERIFY(f.popup(u"Sonra"_s));
    QCOMPARE(f.popup(u"Sonra"_s)->counter(), 0);

    f.idleFor(100);
    QVERIFY(!f.manager.countdownsHeld());
    QCOMPARE(f.popup(u"Genel"_s)->counter(), 0); // from the start of its time
    // 14 of 15 seconds from zero: had the count gone on from its 9 seconds, the pop-up would have
    // ended by now.
    f.run(14000);
    QCOMPARE(f.popup(u"Genel"_s)->state(), notify::NotificationWindow::State::Showing);
    f.run(2000);
    // After 16 seconds it is either shrinking or already finished, and popup() returns null for a
    // finished one.
    QVERIFY(!f.popup(u"Genel"_s) || f.popup(u"Genel"_s)->state() == notify::NotificationWindow::State::Shrinking);
}

void TestAway::heldPopupsNeedNoTick()
{
    // This manager keeps its own timer instead of manual ticks, since the running of that timer is
    // what is tested; hence the waits in real time.
    fakes::FakeDesktop desktop;
    desktop.setWorkArea(QSize(1920, 1040));
    notify::PopupManager manager(desktop);
    manager.notify({.title = u"a"_s, .text = u"b"_s, .id = u"x"_s, .displayMs = 15000});
    QVERIFY(manager.tickRunning());
    manager.holdCountdowns(true);
    // Once grown, the held pop-up rests: the tick stops.
    QTRY_VERIFY(!manager.tickRunning());
    QCOMPARE(manager.popups().size(), 1);
    manager.holdCountdowns(false);
    QVERIFY(manager.tickRunning());
    // Closing a held one starts the tick for its shrinking.
    manager.holdCountdowns(true);
    QTRY_VERIFY(!manager.tickRunning());
    manager.closePopup(u"x"_s);
    QVERIFY(manager.tickRunning());
    QTRY_COMPARE(manager.popupCount(), 0);
}

void TestAway::reportWhenBack()
{
    Fixture f;
    f.idleFor(200000);
    for (int i = 1; i <= 3; ++i)
        f.bridge.onPageNotice(pageNotice(console(0, u"N%1"_s.arg(i), u"metin"_s, false)));
    // The notices are counted while away, but the report, found by the host's caption as its
    // title, must not show before the return.
    QCOMPARE(f.alerts.cameWhileAway(), 3);
    QVERIFY(!f.popup(u"Velmora Alarm"_s));
    f.idleFor(50);
    notify::NotificationWindow *report = f.popup(u"Velmora Alarm"_s);
    QVERIFY(report);
    QCOMPARE(report->notice().text, u"Siz yokken 3 bildirim geldi"_s);
    // Only the first return after them: away and back again with nothing new says nothing.
    report->close();
    f.idleFor(200000);
    f.idleFor(50);
    QVERIFY(!f.popup(u"Velmora Alarm"_s));
    // The report is no notice of the list, and its click opens the list.
    QCOMPARE(f.missed.recent().size(), 3);
}

void TestAway::customerNoticesRingAgainUntilOpened_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<bool>("rings");
    // Ringing again needs both a customer kind (2 or 3) and a notice that came with sound.
    QTest::newRow("new message") << 2 << true << true;
    QTest::newRow("transfer") << 3 << true << true;
    QTest::newRow("customer without sound") << 2 << false << false;
    QTest::newRow("general with sound") << 0 << true << false;
    QTest::newRow("kind 1 with sound") << 1 << true << false;
}

void TestAway::customerNoticesRingAgainUntilOpened()
{
    QFETCH(int, kind);
    QFETCH(bool, sound);
    QFETCH(bool, rings);
    Fixture f;
    f.bridge.onPageNotice(pageNotice(console(kind, u"Başlık"_s, u"Ayşe: merhaba"_s, sound)));
    const qsizetype first = f.sounds();
    QCOMPARE(first, sound ? 1 : 0);
    // 59 s is just short of the 60 s interval; the next second reaches it.
    f.later(59000);
    QCOMPARE(f.sounds(), first);
    f.later(1000);
    QCOMPARE(f.sounds(), first + (rings ? 1 : 0));
    f.later(60000);
    QCOMPARE(f.sounds(), first + (rings ? 2 : 0));
    // Its pop-up gone unclicked, it goes on ringing while unhandled.
    f.manager.clearQueue();
    // Lets the pop-up shrink away. This moves only the animation, so the next ring is still a full
    // interval off.
    f.run(2000);
    f.later(60000);
    QCOMPARE(f.sounds(), first + (rings ? 3 : 0));
    // Opened from the list: no more.
    f.missed.clicked(f.missed.recent().value(0).id);
    f.later(60000);
    QCOMPARE(f.sounds(), first + (rings ? 3 : 0));
    QCOMPARE(f.alerts.ringer()->waitingCount(), 0);
}

void TestAway::ringsStopAfterTenAndWithoutAnInterval()
{
    notify::RepeatRinger ringer;
    qint64 now = 0;
    ringer.setClock([&] { return now; });
    ringer.setInterval(30);
    QSignalSpy rings(&ringer, &notify::RepeatRinger::ring);
    QSignalSpy done(&ringer, &notify::RepeatRinger::allDone);
    ringer.add(u"a"_s);
    now += 15000;
    ringer.add(u"b"_s);
    // The loop covers 600 s. "a" is due at 30, 60 up to 300 s and "b" at 45 up to 315 s, so the
    // later passes show that nothing rings an eleventh time.
    for (int i = 0; i < 40; ++i) {
        now += 15000;
        ringer.check();
    }
    // Ten times each, every 30 seconds.
    int a = 0, b = 0;
    // One ring carries a list of ids, so the ids are counted, not the signals.
    for (const QList<QVariant> &r : rings) {
        a += r.at(0).toStringList().count(u"a"_s);
        b += r.at(0).toStringList().count(u"b"_s);
    }
    QCOMPARE(a, notify::RepeatRinger::MaxRepeats);
    QCOMPARE(b, notify::RepeatRinger::MaxRepeats);
    // Signalled once when the last id is through, not once for each id.
    QCOMPARE(done.size(), 1);
    // An interval of 0 rings nothing more.
    ringer.add(u"c"_s);
    ringer.setInterval(0);
    const qsizetype before = rings.size();
    now += 3600000;
    ringer.check();
    QCOMPARE(rings.size(), before);
    // With the interval at 0 a new id is not even taken in.
    ringer.add(u"d"_s);
    QVERIFY(!ringer.waiting(u"d"_s));
}

void TestAway::attentionUntilTheWindowComesForward()
{
    Fixture f;
    f.bridge.onPageNotice(pageNotice(console(2, u"Yeni Mesaj"_s, u"Ali: selam"_s, true)));
    QVERIFY(f.alerts.demandingAttention());
    QCOMPARE(f.desktop.demandingAttention, QList<const QWidget *>{&f.window});
    // The window comes forward.
    f.desktop.inFrontAnswer = true;
    // The window is never shown here, so its activation is sent by hand, after the fake's answer
    // has been changed to match.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&f.window, &activate);
    QVERIFY(!f.alerts.demandingAttention());
    QVERIFY(f.desktop.demandingAttention.isEmpty());
    // Another, away again: opening it ends the call as well.
    f.desktop.inFrontAnswer = false;
    f.bridge.onPageNotice(pageNotice(console(3, u"Transfer"_s, u"Veli: devir"_s, true)));
    QVERIFY(f.alerts.demandingAttention());
    // Stands in for a click on the pop-up: the fixture's link ignores the null first argument and
    // passes on the id.
    Q_EMIT f.manager.popupClicked(nullptr, f.missed.recent().value(0).id);
    QVERIFY(!f.alerts.demandingAttention());
    // A general notice asks for nothing; nor a customer's while the window is in front.
    f.bridge.onPageNotice(pageNotice(console(0, u"Genel"_s, u"x"_s, true)));
    QVERIFY(!f.alerts.demandingAttention());
    f.desktop.inFrontAnswer = true;
    f.bridge.onPageNotice(pageNotice(console(2, u"Yeni Mesaj"_s, u"Can: hey"_s, true)));
    QVERIFY(!f.alerts.demandingAttention());
}

void TestAway::quietMode_data()
{
    QTest::addColumn<bool>("customersRing");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("plays");
    QTest::newRow("general, customers ring") << true << 0 << false;
    QTest::newRow("customer, customers ring") << true << 2 << true;
    QTest::newRow("transfer, customers ring") << true << 3 << true;
    QTest::newRow("customer, all quiet") << false << 2 << false;
    QTest::newRow("general, all quiet") << false << 1 << false;
}

void TestAway::quietMode()
{
    QFETCH(bool, customersRing);
    QFETCH(int, kind);
    QFETCH(bool, plays);
    Fixture f;
    f.alerts.quietMode()->setLetCustomersRing(customersRing);
    // Entries 0 and 1 of this menu end by themselves (see quietModeEndsByItself); entry 2 lasts
    // until it is switched off.
    f.tray.quietMenu()->actions().at(2)->trigger(); // "Kapatılana kadar"
    QVERIFY(f.alerts.quietMode()->isOn());
    QVERIFY(f.tray.quiet());
    QCOMPARE(f.tray.trayIcon()->toolTip(), u"Velmora Alarm — Sessiz mod: kapatılana kadar"_s);
    f.bridge.onPageNotice(pageNotice(console(kind, u"Başlık"_s, u"Ayşe: merhaba"_s, true)));
    // The pop-up still shows.
    QCOMPARE(f.manager.popupCount(), 1);
    QCOMPARE(f.sounds(), plays ? 1 : 0);
    // Its repeats follow the same rule.
    f.later(60000);
    QCOMPARE(f.sounds(), plays ? 2 : 0);
    f.tray.quietMenu()->actions().last()->trigger(); // "Sessiz modu kapat"
    QVERIFY(!f.tray.quiet());
    QCOMPARE(f.tray.trayIcon()->toolTip(), u"Velmora Alarm"_s);
    f.bridge.onPageNotice(pageNotice(console(0, u"Sonra"_s, u"ses"_s, true)));
    // The count is a running total: the earlier sounds plus one for this general notice, which
    // rings now that quiet mode is off.
    QCOMPARE(f.sounds(), (plays ? 2 : 0) + 1);
}

void TestAway::quietModeEndsByItself_data()
{
    // The position of the entry in the tray's quiet menu.
    QTest::addColumn<int>("span");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<qint64>("lastsMs");
    QTest::newRow("an hour") << 0 << u"Sessiz mod (bitiş: 15:00)"_s << qint64(3600000);
    // The clock says 14:00: ten hours to midnight.
    QTest::newRow("end of the day") << 1 << u"Sessiz mod: gün sonuna kadar"_s << qint64(10 * 3600000);
}

void TestAway::quietModeEndsByItself()
{
    QFETCH(int, span);
    QFETCH(QString, hint);
    QFETCH(qint64, lastsMs);
    Fixture f;
    f.tray.quietMenu()->actions().at(span)->trigger();
    QCOMPARE(f.alerts.quietMode()->describe(), hint);
    QCOMPARE(f.tray.trayIcon()->toolTip(), u"Velmora Alarm — "_s + hint);
    // One second before the end it must still be on, and exactly at the end it must be off: for an
    // hour, 3599 s and 3600 s.
    f.later(lastsMs - 1000);
    QVERIFY(f.alerts.quietMode()->isOn());
    f.later(1000);
    QVERIFY(!f.alerts.quietMode()->isOn());
    QVERIFY(!f.tray.quiet());
}

QTEST_MAIN(TestAway)
#include "tst_away.moc"
