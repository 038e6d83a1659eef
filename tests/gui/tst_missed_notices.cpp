// What a click on a pop-up carries to the page, how missed notices are counted and listed, the badge
// on the tray's bell, web notifications in the bridge, the origin that may show them, and the history's
// file beside a slow or failing disk.
#include "PageNotice.h"
#include "SmallDisk.h"
#include "app/Tray.h"
#include "app/TrayBadge.h"
#include "fakes/FakeDesktop.h"
#include "notify/HistoryFile.h"
#include "notify/MissedNotices.h"
#include "notify/NoticeBridge.h"
#include "notify/NoticeProtocol.h"
#include "notify/NotificationWindow.h"
#include "notify/PopupManager.h"
#include "prompts/MediaPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

// A host that is never closing and that counts the calls to showProgram(), so a test can tell from
// shown whether the window was brought forward, and compare that with the moment a click was
// reported.
class Host : public notify::NoticeHost {
public:
    bool hostClosing() const override { return false; }
    QString hostCaption() const override { return QStringLiteral("Velmora Alarm"); }
    QUrl hostPageUrl() const override { return QUrl(QStringLiteral("http://127.0.0.1/")); }
    void showProgram() override { ++shown; }
    int shown = 0;
};

// A bridge over a manager that never ticks by itself, on a fixed work area.
struct BridgeFixture {
    BridgeFixture() : manager(desktop), bridge(&host, &manager)
    {
        manager.setManualTicks(true);
        desktop.setWorkArea(QSize(1920, 1040));
    }
    // Emits the manager's signal directly and with no window, so the bridge has to find the notice
    // by its identifier alone. This also lets a test click an identifier that no pop-up has.
    void click(const QString &id) { Q_EMIT manager.popupClicked(nullptr, id); }
    // Sounds played.
    qsizetype plays() const { return desktop.played.size(); }
    // The order of these members matters: the manager is built on the desktop, and the bridge
    // holds pointers to the host and the manager. They are built from top to bottom and destroyed
    // in reverse, so the bridge goes first and nothing it points to goes before it.
    Host host;
    fakes::FakeDesktop desktop;
    notify::PopupManager manager;
    notify::NoticeBridge bridge;
};

// Builds a notice with the same identifier that a notice of this title and text gets elsewhere, so
// clicked() can be given an identifier made afresh. The fixed time of 09:05 is what the label test
// expects to read; the default text "metin" is needed again wherever a test works out the
// identifier by hand.
notify::ShownNotice shown(const QString &title, const QString &text = QStringLiteral("metin"))
{
    return {QDateTime(QDate(2026, 12, 31), QTime(9, 5)), title, text, notify::noticeIdentifier(title, text), {}, 0, 0};
}

// A file system that answers only when the test lets it (a hung network home): each write of the history
// waits for a permit, then writes the file as the program does. A write on the test's own thread would
// wait for ever, so it gives up and fails the test instead.
struct HeldDisk {
    // Starts with no permits, so the first write blocks until a test releases some.
    QSemaphore permits;
    // Counted before the wait for a permit, so a write that hangs is already visible to the test.
    // It is atomic because the writer raises it on its own thread while the test reads it.
    std::atomic<int> started{0};
    notify::HistoryWriter::Write write()
    {
        // The function keeps a pointer to this object, so a HeldDisk must be declared before the
        // MissedNotices that uses it and thus outlive its writer.
        return [this](const QString &path, const QList<notify::ShownNotice> &notices, QString *reason) {
            ++started;
            // After 30 seconds without a permit the write counts as failed and leaves the file
            // untouched; a forgotten release ends in a failed check instead of a test that hangs.
            if (!permits.tryAcquire(1, 30000)) return false;
            return notify::HistoryFile::write(path, notices, reason);
        };
    }
};

// Reads the file afresh at each call, so it can be polled inside QTRY_COMPARE while the writer is
// still at work.
QList<notify::ShownNotice> historyIn(const QString &path)
{
    return notify::HistoryFile::read(path, notify::MissedNotices::MaxRecent).notices;
}

} // namespace

// The tests go from the bridge, through the missed list and the tray, to the history file. They
// share no state: each builds its own desktop, tray or bridge, so they can run alone or in another
// order.
class TestMissedNotices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clickCarriesTheNoticeAsThePageSentIt();
    void webNotificationsShareTheManager();
    void missedUntilSeenOrClicked();
    void recentListIsTheNewestHundred();
    void badgeText_data();
    void badgeText();
    void badgeIsDrawnOnTheBell();
    void trayMenuAndHint();
    void longRecentListFitsTheScreen();
    void trayClicks_data();
    void trayClicks();
    void notificationOrigin_data();
    void notificationOrigin();
    void historyIsWrittenBesideTheNotices();
    void aFailedWriteIsTriedAgain();
    void aNormalStopWritesTheLastState();
};

void TestMissedNotices::clickCarriesTheNoticeAsThePageSentIt()
{
    BridgeFixture f;
    QSignalSpy shownSpy(&f.bridge, &notify::NoticeBridge::noticeShown);
    int shownBeforeClick = -1;
    QList<notify::ShownNotice> clicked;
    // Notes how often the host had been shown when the click arrives. A 1 means showProgram() ran
    // before the signal; a 0 would mean the page heard of the click while the window was still
    // behind.
    QObject::connect(&f.bridge, &notify::NoticeBridge::noticeClicked, [&](const notify::ShownNotice &n) {
        shownBeforeClick = f.host.shown;
        clicked.append(n);
    });

    // The text after the closing brace must not spoil the notice: the members are expected to be
    // read from the object in front of it. The nested "konusma" object stands for members the
    // program has no use for itself but has to hand back unchanged.
    const QString message = QStringLiteral(R"({"ntype":2,"ntitle":"Yeni Mesaj","nmsg":"Ayşe: selam",)"
                                           R"("konusma":{"no":58213,"etiket":["a"]},"nsound":false} sonrası)");
    f.bridge.onPageNotice(pageNotice(message), 7);
    QCOMPARE(shownSpy.size(), 1);
    const auto notice = shownSpy.at(0).at(0).value<notify::ShownNotice>();
    QCOMPARE(notice.document, quint64(7));
    // The identifier is made from the reshaped notice, in upper case and without Turkish letters.
    // "Ayşe: selam" of kind 2 is cut to the name and gets "Yeni Mesaj" on a second line, so title
    // and text give "YENI MESAJ" and "AYSE\r\nYENI MESAJ", joined by an underscore.
    QCOMPARE(notice.id, QStringLiteral("(YENI MESAJ_AYSE\r\nYENI MESAJ)"));
    // A repeated notice shows no second pop-up, and so is no second entry.
    f.bridge.onPageNotice(pageNotice(message), 7);
    QCOMPARE(shownSpy.size(), 1);

    f.click(notice.id);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(shownBeforeClick, 1); // the window first
    const QJsonObject detail = QJsonDocument::fromJson(clicked.at(0).clickDetail.toUtf8()).object();
    QCOMPARE(detail.value(QStringLiteral("ntype")).toInt(), 2);
    QCOMPARE(detail.value(QStringLiteral("nmsg")).toString(), QStringLiteral("Ayşe: selam")); // as sent, not reshaped
    QCOMPARE(detail.value(QStringLiteral("konusma")).toObject().value(QStringLiteral("no")).toInt(), 58213);
    // The default of true makes a missing member fail here, since only a false that was really
    // carried over compares equal.
    QCOMPARE(detail.value(QStringLiteral("nsound")).toBool(true), false);
    QCOMPARE(detail.value(QStringLiteral("noticeId")).toString(), notice.id);
    // The five members the page sent and the added noticeId, so nothing else slips into what the
    // page receives.
    QCOMPARE(detail.size(), 6);

    // A notice that is no object gives the identifier alone; a click on an unknown pop-up only shows the window.
    f.bridge.onPageNotice(pageNotice(QStringLiteral(R"(["ntitle","nmsg"])")));
    const auto bare = shownSpy.last().at(0).value<notify::ShownNotice>();
    QCOMPARE(QJsonDocument::fromJson(bare.clickDetail.toUtf8()).object(),
             QJsonObject({{QStringLiteral("noticeId"), bare.id}}));
    f.click(QStringLiteral("(YOK_YOK)"));
    // One for the click on the known notice and one for the unknown one, which brings the window
    // forward but reports no click, so clicked stays at one entry.
    QCOMPARE(f.host.shown, 2);
    QCOMPARE(clicked.size(), 1);

    // A huge notice is not kept whole: the notice's own members, cut as for the pop-up, and the mark.
    const QString big(300000, QLatin1Char('x'));
    // The single arg() fills both places marked %1, so "ntitle" and "ek" are 300000 characters
    // each and the message is above 600000. The title has to come back cut to MaxNoticeLength,
    // while "ek", which is not one of the notice's own members, is left out.
    f.bridge.onPageNotice(
        pageNotice(QStringLiteral(R"({"ntype":1,"ntitle":"%1","nmsg":"kısa","ek":"%1","nsound":true})").arg(big)));
    const auto huge = shownSpy.last().at(0).value<notify::ShownNotice>();
    QVERIFY(huge.clickDetail.size() < 4000);
    const QJsonObject cut = QJsonDocument::fromJson(huge.clickDetail.toUtf8()).object();
    QCOMPARE(cut.value(QStringLiteral("ntitle")).toString(), big.left(notify::MaxNoticeLength));
    QCOMPARE(cut.value(QStringLiteral("nmsg")).toString(), QStringLiteral("kısa"));
    QCOMPARE(cut.value(QStringLiteral("ntype")).toInt(), 1);
    QCOMPARE(cut.value(QStringLiteral("nsound")).toBool(), true);
    QCOMPARE(cut.value(QStringLiteral("noticeId")).toString(), huge.id);
    QCOMPARE(cut.value(QStringLiteral("noticeCut")).toBool(), true);
    QVERIFY(!cut.contains(QStringLiteral("ek")));
}

void TestMissedNotices::webNotificationsShareTheManager()
{
    BridgeFixture f;
    QSignalSpy shownSpy(&f.bridge, &notify::NoticeBridge::noticeShown);
    QSignalSpy clickedSpy(&f.bridge, &notify::NoticeBridge::noticeClicked);

    // The tag serves as the pop-up's identifier, and the text loses the blanks and the line break
    // around it: "  iade?\n" becomes "iade?".
    f.bridge.onWebNotification({.key = 5,
                                .title = QStringLiteral("Gülşen"),
                                .body = QStringLiteral("  iade?\n"),
                                .tag = QStringLiteral("t-1")});
    QCOMPARE(f.manager.popupCount(), 1);
    QCOMPARE(f.manager.popups().at(0)->notice().id, QStringLiteral("t-1"));
    QCOMPARE(f.manager.popups().at(0)->notice().text, QStringLiteral("iade?"));
    QCOMPARE(f.plays(), 1);
    // The same tag: no second pop-up, a silent one no sound, and a click goes to the newer notification.
    f.bridge.onWebNotification({.key = 6,
                                .title = QStringLiteral("Gülşen"),
                                .body = QStringLiteral("yeniden"),
                                .tag = QStringLiteral("t-1"),
                                .silent = true});
    QCOMPARE(f.manager.popupCount(), 1);
    QCOMPARE(shownSpy.size(), 1);
    QCOMPARE(f.plays(), 1);
    f.click(QStringLiteral("t-1"));
    QCOMPARE(clickedSpy.size(), 1);
    // The key has moved from 5 to 6 although no new pop-up was made. If the first key were kept,
    // the click would go to a notification the page has already replaced.
    QCOMPARE(clickedSpy.at(0).at(0).value<notify::ShownNotice>().webNotification, quint64(6));

    // Without a tag it is a pop-up of its own; the page's close() makes its pop-up go.
    f.bridge.onWebNotification({.key = 7, .title = QStringLiteral("Başlık"), .body = QStringLiteral("gövde")});
    QCOMPARE(f.manager.popupCount(), 2);
    f.bridge.onWebNotificationClosed(7);
    // The fixture's manager does not tick by itself, so the closing pop-up stays in its first
    // closing state and in the list, where it can be examined. The other pop-up, with its own tag,
    // must not be touched.
    QCOMPARE(f.manager.popups().at(1)->state(), notify::NotificationWindow::State::Shrinking);
    QVERIFY(f.manager.popups().at(0)->state() != notify::NotificationWindow::State::Shrinking);
}

void TestMissedNotices::missedUntilSeenOrClicked()
{
    fakes::FakeDesktop desktop;
    // The answer to whether the window is in front is asked when a notice is added: false makes it
    // missed, true lists it without counting it. That is why it is switched between the adds
    // below.
    desktop.inFrontAnswer = false;
    notify::MissedNotices missed(desktop, nullptr);
    QSignalSpy changed(&missed, &notify::MissedNotices::changed);
    missed.add(shown(QStringLiteral("a")));
    missed.add(shown(QStringLiteral("b")));
    missed.add(shown(QStringLiteral("a"))); // shown again after its pop-up had gone: missed twice
    desktop.inFrontAnswer = true;
    missed.add(shown(QStringLiteral("c"))); // the user had it in front
    QCOMPARE(missed.count(), 3);
    QCOMPARE(missed.recent().size(), 4);
    missed.clicked(shown(QStringLiteral("a")).id);
    // One click settles both entries with the identifier of "a", so the count falls from 3 to 1
    // and "b" is what remains.
    QCOMPARE(missed.count(), 1);
    missed.seen();
    QCOMPARE(missed.count(), 0);
    QCOMPARE(missed.recent().size(), 4); // the list stays
    // Four adds, one click and one seen() make six signals. The notice that was not missed signals
    // as well, because the list changed even though the count did not.
    QCOMPARE(changed.size(), 6);

    // The window's coming forward is seen by the window's own events.
    QWidget window;
    fakes::FakeDesktop windowsOwn;
    notify::MissedNotices watched(windowsOwn, &window);
    watched.add(shown(QStringLiteral("d")));
    QCOMPARE(watched.count(), 1);
    // sendEvent() delivers the event before it returns, so the count can be checked on the next
    // line, and the window need not be shown or really activated.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&window, &activate);
    QCOMPARE(watched.count(), 0);
}

void TestMissedNotices::recentListIsTheNewestHundred()
{
    fakes::FakeDesktop desktop;
    desktop.inFrontAnswer = false;
    notify::MissedNotices missed(desktop, nullptr);
    // Two more than the list holds, so N1 and N2 drop off the end. With the newest first, the list
    // then runs from N102 down to N3, and the count follows the list, not the 102 notices added.
    for (int i = 1; i <= 102; ++i)
        missed.add(shown(QStringLiteral("N%1").arg(i)));
    QCOMPARE(missed.recent().size(), notify::MissedNotices::MaxRecent);
    QCOMPARE(missed.recent().first().title, QStringLiteral("N102"));
    QCOMPARE(missed.recent().last().title, QStringLiteral("N3"));
    QCOMPARE(missed.count(), 100); // what the list holds and nobody has seen
    // A handled notice goes below the unhandled ones and counts no more.
    missed.clicked(notify::noticeIdentifier(QStringLiteral("N50"), QStringLiteral("metin")));
    QCOMPARE(missed.recent().last().title, QStringLiteral("N50"));
    QCOMPARE(missed.recent().last().handled, true);
    QCOMPARE(missed.count(), 99);
    missed.clear();
    QCOMPARE(missed.recent().size(), 0);
    // The ampersand is doubled because a menu would take a single one as the mark of a shortcut
    // letter and not show it. The line break becomes one blank, since a menu entry has one line.
    QCOMPARE(notify::MissedNotices::label(shown(QStringLiteral("Ali & Veli"), QStringLiteral("Ali\r\nYeni Mesaj"))),
             QStringLiteral("09:05  Ali && Veli — Ali Yeni Mesaj"));
}

// The rows for 9 and 10 are the two sides of the limit: from 10 on the text stays "9+", so it
// never has more than two characters to fit on the small icon.
void TestMissedNotices::badgeText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << QString();
    QTest::newRow("one") << 1 << QStringLiteral("1");
    QTest::newRow("nine") << 9 << QStringLiteral("9");
    QTest::newRow("ten") << 10 << QStringLiteral("9+");
    QTest::newRow("many") << 250 << QStringLiteral("9+");
}

void TestMissedNotices::badgeText()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(app::TrayBadge::text(count), text);
}

void TestMissedNotices::badgeIsDrawnOnTheBell()
{
    const QIcon bell = app::Tray::programIcon();
    // Every size the badge is drawn for is checked, because each is a picture of its own and a
    // fault may show in one alone. Count 0 has to give the bell pixel for pixel, and 3 and 4 must
    // differ, which proves that the number itself is drawn.
    for (int size : app::TrayBadge::sizes()) {
        const QImage plain = bell.pixmap(size, size).toImage();
        const QImage none = app::TrayBadge::icon(bell, 0).pixmap(size, size).toImage();
        const QImage three = app::TrayBadge::icon(bell, 3).pixmap(size, size).toImage();
        const QImage four = app::TrayBadge::icon(bell, 4).pixmap(size, size).toImage();
        QCOMPARE(none, plain);
        QCOMPARE(three.size(), QSize(size, size));
        QVERIFY(three != plain);
        QVERIFY(three != four);
        // In the lower right corner; the top left stays the bell's.
        QCOMPARE(three.copy(0, 0, size / 3, size / 3), plain.copy(0, 0, size / 3, size / 3));
        // The corner squares are a third of the side. At a side of 24 pixels that is 8 by 8, from
        // 0,0 for the part that must stay and from 16,16 for the part that must change.
        QVERIFY(three.copy(size * 2 / 3, size * 2 / 3, size / 3, size / 3) !=
                plain.copy(size * 2 / 3, size * 2 / 3, size / 3, size / 3));
    }
}

void TestMissedNotices::trayMenuAndHint()
{
    app::Tray tray;
    QStringList items;
    // Separators have no text of their own, so they are written as "-" to keep their place in the
    // comparison.
    for (QAction *a : tray.menu()->actions())
        items.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items,
             QStringList({QStringLiteral("Program &Ayarları"), QStringLiteral("-"), QStringLiteral("&Son bildirimler"),
                          QStringLiteral("Sess&iz mod"), QStringLiteral("&Göster"), QStringLiteral("&Kapat")}));
    QVERIFY(!tray.recentMenu()->isEnabled());

    QSignalSpy chosen(&tray, &app::Tray::recentNoticeChosen);
    QSignalSpy cleared(&tray, &app::Tray::clearRecentChosen);
    tray.setRecentNotices({QStringLiteral("yeni"), QStringLiteral("eski")});
    QVERIFY(tray.recentMenu()->isEnabled());
    // The entries, then "Listeyi temizle" below a separator.
    QCOMPARE(tray.recentMenu()->actions().size(), 4);
    QCOMPARE(tray.recentMenu()->actions().at(3)->text(), QStringLiteral("Listeyi temizle"));
    tray.recentMenu()->actions().at(1)->trigger();
    QCOMPARE(chosen.size(), 1);
    // The signal carries the position in the list given to setRecentNotices(), so entry 1 is
    // "eski". A receiver needs the same order in its own list to find the notice.
    QCOMPARE(chosen.at(0).at(0).toInt(), 1);
    // "Listeyi temizle" asks first; "Vazgeç" keeps the list, "Sil" empties it.
    for (const QString &answer : {QStringLiteral("Vazgeç"), QStringLiteral("Sil")}) {
        tray.recentMenu()->actions().at(3)->trigger();
        // The question does not block trigger(), so the test waits until it exists and is visible
        // before it reads the buttons.
        QTRY_VERIFY(tray.clearQuestion() && tray.clearQuestion()->isVisible());
        // The same number in both rounds shows that the first answer, "Vazgeç", left the list as
        // it was.
        QCOMPARE(tray.clearQuestion()->text(), QStringLiteral("2 bildirim silinsin mi?"));
        const QList<QAbstractButton *> buttons = tray.clearQuestion()->buttons();
        const auto button = std::find_if(buttons.cbegin(), buttons.cend(),
                                         [&answer](QAbstractButton *b) { return b->text() == answer; });
        QVERIFY(button != buttons.cend());
        (*button)->click();
        // The old question has to be gone before the next round, or that round could find it
        // instead of a new one.
        QTRY_VERIFY(!tray.clearQuestion());
    }
    // Two questions and one signal: only "Sil" reports the clearing. The unchanged chosen below
    // shows that the last item is not mistaken for a notice with index 3.
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(chosen.size(), 1);

    tray.setMissedCount(3);
    QCOMPARE(tray.trayIcon()->toolTip(), QStringLiteral("Velmora Alarm — 3 yeni bildirim"));
    tray.setMissedCount(0);
    QCOMPARE(tray.trayIcon()->toolTip(), QStringLiteral("Velmora Alarm"));
}

void TestMissedNotices::longRecentListFitsTheScreen()
{
    app::Tray tray;
    QSignalSpy cleared(&tray, &app::Tray::clearRecentChosen);
    QStringList labels;
    // The numbers run down from 91 so that the first label is a long one: 91 ends in 1 and gets
    // 400 letters, while 90 right after it gets 10. The checks on entries 0 and 1 rely on this.
    for (int i = 91; i >= 1; --i)
        labels.append(QStringLiteral("12:%1  Yeni Mesaj — Müşteri %2 && eşi: ").arg(i % 60).arg(i) +
                      QString(i % 10 == 1 ? 400 : 10, QLatin1Char('m')));
    tray.setRecentNotices(labels);
    QMenu *menu = tray.recentMenu();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    menu->popup(available.topLeft());
    QVERIFY(QTest::qWaitForWindowExposed(menu));

    // The list stays on the screen, its entries too, the long ones shortened with "…", whole in their tool tips.
    QVERIFY2(
        available.contains(menu->geometry()),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(menu->x()).arg(menu->y()).arg(menu->width()).arg(menu->height())));
    const QList<QAction *> entries = menu->actions();
    // The 91 notices, the separator and the item that clears the list.
    QCOMPARE(entries.size(), 93);
    QVERIFY(entries.at(0)->text().endsWith(QChar(0x2026)));
    // A tool tip shows ampersands as they are, so the doubling needed for the menu has to be
    // undone there.
    QCOMPARE(entries.at(0)->toolTip(), QString(labels.at(0)).replace(QStringLiteral("&&"), QStringLiteral("&")));
    QVERIFY(!entries.at(1)->text().endsWith(QChar(0x2026)));
    QCOMPARE(entries.at(1)->text(), labels.at(1));

    // The last item, "Listeyi temizle", is reached from the keyboard and scrolled into view; Enter on it
    // only asks, and a second Enter keeps the list.
    QTest::keyClick(menu, Qt::Key_Down);
    QTRY_COMPARE(menu->activeAction(), entries.first());
    // Up from the first entry wraps round to the last, which saves going through the whole list.
    QTest::keyClick(menu, Qt::Key_Up);
    QTRY_COMPARE(menu->activeAction(), entries.last());
    QCOMPARE(entries.last()->text(), QStringLiteral("Listeyi temizle"));
    QTRY_VERIFY(menu->rect().contains(menu->actionGeometry(entries.last())));
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(tray.clearQuestion() && tray.clearQuestion()->isVisible());
    QCOMPARE(tray.clearQuestion()->text(), QStringLiteral("91 bildirim silinsin mi?"));
    // The question must be the active window before the key is sent, since focusWidget() gives the
    // widget that has the focus at that moment and could otherwise be none.
    QVERIFY(QTest::qWaitForWindowActive(tray.clearQuestion()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!tray.clearQuestion());
    // The second Enter falls on the button that has the focus at the start, so that button must be
    // the one that keeps the list.
    QCOMPARE(cleared.size(), 0);
}

void TestMissedNotices::trayClicks_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<int>("shown");
    // StatusNotifierItem hosts send Trigger for a click and never a double click.
    QTest::newRow("click") << QSystemTrayIcon::Trigger << 1;
    QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << 1;
    QTest::newRow("middle button") << QSystemTrayIcon::MiddleClick << 0;
    QTest::newRow("menu") << QSystemTrayIcon::Context << 0;
}

void TestMissedNotices::trayClicks()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(int, shown);
    app::Tray tray;
    QSignalSpy shows(&tray, &app::Tray::showChosen);
    // Emitting the icon's own signal takes the place of a real click, so no system tray has to be
    // running.
    Q_EMIT tray.trayIcon()->activated(reason);
    QCOMPARE(shows.size(), shown);
}

void TestMissedNotices::notificationOrigin_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("home");
    QTest::addColumn<bool>("same");
    QTest::newRow("home page's path") << "http://127.0.0.1:8765/"
                                      << "http://127.0.0.1:8765/operator/live" << true;
    QTest::newRow("another port") << "http://127.0.0.1:8766/"
                                  << "http://127.0.0.1:8765/" << false;
    QTest::newRow("another host name") << "http://localhost:8765/"
                                       << "http://127.0.0.1:8765/" << false;
    QTest::newRow("another scheme") << "https://destek.firma.com.tr/"
                                    << "http://destek.firma.com.tr/" << false;
    // For https, port 443 and no port are the same, and the case of the host name does not count,
    // so the two agree although they are spelt differently.
    QTest::newRow("default port written") << "https://Destek.Firma.com.tr:443/"
                                          << "https://destek.firma.com.tr/a" << true;
    QTest::newRow("no home") << "http://127.0.0.1:8765/"
                             << "" << false;
    // Both addresses are identical and still do not match: without a host there is no origin to
    // compare.
    QTest::newRow("no host") << "data:text/html,x"
                             << "data:text/html,x" << false;
}

void TestMissedNotices::notificationOrigin()
{
    QFETCH(QString, page);
    QFETCH(QString, home);
    QFETCH(bool, same);
    QCOMPARE(prompts::MediaPrompts::sameOrigin(QUrl(page), QUrl(home)), same);
}

QTEST_MAIN(TestMissedNotices)
void TestMissedNotices::historyIsWrittenBesideTheNotices()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.json"));
    // Declared before missed, so it is destroyed after it. The writer may still be waiting for a
    // permit when the test ends early.
    HeldDisk disk;
    BridgeFixture f;
    auto missed = std::make_unique<notify::MissedNotices>(f.desktop, nullptr);
    missed->useHistoryFile(path, disk.write());
    QObject::connect(&f.bridge, &notify::NoticeBridge::noticeShown, missed.get(), &notify::MissedNotices::add);
    const auto notice = [&f](int n) {
        f.bridge.onPageNotice(pageNotice(QStringLiteral(R"({"ntype":0,"ntitle":"Akış","nmsg":"bildirim %1"})").arg(n)));
    };
    const auto popupWith = [&f](const QString &text) {
        const QList<notify::NotificationWindow *> popups = f.manager.popups();
        return std::any_of(popups.cbegin(), popups.cend(),
                           [&text](notify::NotificationWindow *p) { return p->notice().text == text; });
    };
    notice(1);
    QTRY_COMPARE(disk.started.load(), 1);
    // The first write hangs; a flood meanwhile shows its pop-ups and waits as one state.
    for (int n = 2; n <= 40; ++n)
        notice(n);
    QVERIFY(popupWith(QStringLiteral("bildirim 2")));
    // There is not room for 40 pop-ups at once, so the last notice may be either on the screen or
    // in the queue. Both prove that it was accepted while the disk hung.
    QVERIFY(popupWith(QStringLiteral("bildirim 40")) ||
            f.manager.findQueued(notify::noticeIdentifier(QStringLiteral("Akış"), QStringLiteral("bildirim 40"))));
    // Still the one write that hangs: the 39 later notices have not started others beside it.
    QCOMPARE(disk.started.load(), 1);
    // Far more permits than the two writes need, so a surplus write would go through and be caught
    // by the count at the end instead of hanging.
    disk.permits.release(100);
    QTRY_COMPARE(historyIn(path).size(), 40);
    QCOMPARE(historyIn(path).first().text, QStringLiteral("bildirim 40"));
    QTRY_VERIFY(missed->historyWriter()->idle());
    // One write for the first notice and one for the state after all 40; a write for each notice
    // would give 40 here.
    QCOMPARE(disk.started.load(), 2);
}

void TestMissedNotices::aFailedWriteIsTriedAgain()
{
    SmallDisk disk(64 * 1024);
    if (!disk.isMounted()) QSKIP(qPrintable(disk.why()));
    const QString path = disk.filePath(QStringLiteral("history.json"));
    // The disk is filled before the first notice, so the first write is bound to fail for lack of
    // room.
    QVERIFY(disk.fill());
    fakes::FakeDesktop desktop;
    notify::MissedNotices missed(desktop, nullptr);
    missed.useHistoryFile(path);
    // The first interval keeps its usual value; the second is cut to 200 ms so that the new try
    // comes well within the five seconds QTRY waits by default.
    missed.historyWriter()->setIntervals(notify::HistoryWriter::GapMs, 200);
    QSignalSpy written(missed.historyWriter(), &notify::HistoryWriter::written);
    missed.add(shown(QStringLiteral("Dolu disk")));
    QTRY_VERIFY(!written.isEmpty());
    QCOMPARE(written.first().first().toBool(), false);
    // Room again: the notice reaches the file with no other notice to carry it.
    QVERIFY(QFile::remove(disk.filePath(QStringLiteral("filler"))));
    // value(0) gives an empty notice while the list is still empty, so polling is possible before
    // the file has been written; first() would not allow that.
    QTRY_COMPARE(historyIn(path).value(0).title, QStringLiteral("Dolu disk"));
    QTRY_VERIFY(written.last().first().toBool());
}

void TestMissedNotices::aNormalStopWritesTheLastState()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.json"));
    HeldDisk disk;
    fakes::FakeDesktop desktop;
    auto missed = std::make_unique<notify::MissedNotices>(desktop, nullptr);
    missed->useHistoryFile(path, disk.write());
    // No second write before the end but the one the end makes.
    missed->historyWriter()->setIntervals(3600 * 1000, 3600 * 1000);
    missed->add(shown(QStringLiteral("Birinci")));
    // The first write must be under way, holding "Birinci" alone, before the others are added;
    // otherwise all three could go out in one write and the count of 2 would fail.
    QTRY_COMPARE(disk.started.load(), 1);
    missed->add(shown(QStringLiteral("İkinci")));
    missed->add(shown(QStringLiteral("Son")));
    // Given before the reset, because the hung write and the last one each need a permit and the
    // test's thread is busy in the destructor meanwhile.
    disk.permits.release(100);
    // When the destructor returns, the last state has to be in the file already: the checks below
    // do not wait.
    missed.reset();
    QCOMPARE(disk.started.load(), 2);
    const QList<notify::ShownNotice> kept = historyIn(path);
    QCOMPARE(kept.size(), 3);
    QCOMPARE(kept.first().title, QStringLiteral("Son"));
}

#include "tst_missed_notices.moc"
