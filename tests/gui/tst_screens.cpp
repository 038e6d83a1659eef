// Pop-ups on real desktop layouts: the grid measured from the work area's own corner, pop-ups that
// move when the screens change, titles whose accents show whole, texts that end with "…", the
// pop-up as assistive tools and the keyboard reach it.
#include "fakes/FakeDesktop.h"
#include "notify/NoticeLabel.h"
#include "notify/NotificationWindow.h"
#include "notify/PopupManager.h"
#include "notify/PopupScreen.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

// A pop-up manager on a fake desktop whose work area the test sets. The desktop is declared first
// because the manager is built on it: members are made in this order and destroyed in reverse, so
// the manager goes first.
struct Fixture {
    fakes::FakeDesktop desktop;
    notify::PopupManager notify{desktop};

    explicit Fixture(const QRect &area)
    {
        // Animation steps come from tick() alone, so the positions a test reads do not depend on
        // how fast the machine is.
        notify.setManualTicks(true);
        desktop.setWorkArea(area);
    }
    void show(const QString &id, const QString &title = QStringLiteral("Başlık"),
              const QString &text = QStringLiteral("Mesaj"))
    {
        notify.notify({title, text, id, 15000});
    }
    // Finds the pop-up by its notice id. A pop-up that has finished can still be in the list, so
    // it is passed over and the result is null, as for an id that is not up.
    notify::NotificationWindow *popup(const QString &id) const
    {
        for (notify::NotificationWindow *form : notify.popups())
            if (form->notice().id == id && !form->finished()) return form;
        return nullptr;
    }
    void tick(int n)
    {
        for (int i = 0; i < n; ++i)
            notify.animationTick();
        QCoreApplication::processEvents();
        // processEvents() does not carry out deleteLater() requests, so these are sent by hand.
        // Without this, closed pop-ups could outlive the tick.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The rows of image that hold ink (darker than mid-grey): first and last, -1 when none.
std::pair<int, int> inkRows(const QImage &image)
{
    // Rows are pixel rows of the image, not logical ones, so at scale 2 the numbers are doubled.
    // One dark pixel is enough to count a row, and the scan then goes on to the next row.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return {first, last};
}

} // namespace

class TestScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gridOfLayouts_data();
    void gridOfLayouts();
    void layoutChangeMovesThePopupsThatAreUp();
    void droppedReportTakesACell();
    void titleInkIsWhole_data();
    void titleInkIsWhole();
    void longTextsEndWithEllipsis_data();
    void longTextsEndWithEllipsis();
    void accessibleNotification();
    void keysReachTheNewestPopup_data();
    void keysReachTheNewestPopup();
    void notificationWindowType();
    void popupScreenSetting_data();
    void popupScreenSetting();
};

// Cells are 250 wide and 150 high, filled upwards from the bottom right corner, then column by
// column to the left. For 1920 x 1040 that makes 7 columns and 6 rows, 42 cells, so the seventh
// pop-up starts the second column at 1920 - 500 = 1420. With a height of 1080 there are 7 rows,
// and the seventh stays in the first column at 1080 - 6 * 150 = 180.
void TestScreens::gridOfLayouts_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("firstBottomLeft"); // where the first pop-up grows from
    QTest::addColumn<QPoint>("seventhBottomLeft");
    QTest::addColumn<int>("cells");
    QTest::newRow("one monitor, panel at the bottom")
        << QRect(0, 0, 1920, 1040) << QPoint(1670, 1040) << QPoint(1420, 1040) << 42;
    QTest::newRow("primary on the right at +1920+0")
        << QRect(1920, 0, 1280, 1024) << QPoint(2950, 1024) << QPoint(2700, 1024) << 30;
    // The corner counts from the area's own origin: the bottom edge is 1080 + 1080 = 2160, and the
    // seventh cell ends 900 higher, at 1260.
    QTest::newRow("primary below at +0+1080")
        << QRect(0, 1080, 1920, 1080) << QPoint(1670, 2160) << QPoint(1670, 1260) << 49;
    QTest::newRow("48 px panel at the left")
        << QRect(48, 0, 1872, 1080) << QPoint(1670, 1080) << QPoint(1670, 180) << 49;
    QTest::newRow("30 px panel at the top")
        << QRect(0, 30, 1920, 1050) << QPoint(1670, 1080) << QPoint(1670, 180) << 49;
    QTest::newRow("panel at the right") << QRect(0, 0, 1880, 1080) << QPoint(1630, 1080) << QPoint(1630, 180) << 49;
    // 1050 is exactly 7 * 150, so the top row has no pixel to spare.
    QTest::newRow("two monitors, tray panel on the left one")
        << QRect(0, 0, 1920, 1050) << QPoint(1670, 1050) << QPoint(1670, 150) << 49;
}

void TestScreens::gridOfLayouts()
{
    QFETCH(QRect, area);
    QFETCH(QPoint, firstBottomLeft);
    QFETCH(QPoint, seventhBottomLeft);
    QFETCH(int, cells);
    Fixture f(area);
    for (int i = 1; i <= cells; ++i)
        f.show(QString::number(i));
    // The grid is exactly full at this point, with one cell for each notice.
    QCOMPARE(f.notify.takenCells(), cells);
    // top() is read here as the line the pop-up grows up from, the bottom edge of its cell, not
    // the upper edge of what is drawn. The drawn rectangle comes from winTop() and winHeight().
    const auto bottomLeft = [&](int i) {
        const notify::NotificationWindow *form = f.popup(QString::number(i));
        return QPoint(form->winLeft(), form->top());
    };
    QCOMPARE(bottomLeft(1), firstBottomLeft);
    QCOMPARE(bottomLeft(7), seventhBottomLeft);
    // The one beyond the grid takes the first cell, the summary of the flood the second: no cell more.
    f.show(QString::number(cells + 1));
    QCOMPARE(f.notify.takenCells(), cells);
    // Two pop-ups had to give up their cells, and their notices wait in the queue.
    QCOMPARE(f.notify.queue().size(), 2);
    QCOMPARE(bottomLeft(cells + 1), firstBottomLeft);
    // Enough steps for the pop-ups to grow before their rectangles are measured.
    f.tick(40);
    // Every pop-up lies inside the work area, none over another (a grown pop-up is 152 pixels high:
    // its top 2 pixels overlap the cell above).
    QRegion taken;
    for (notify::NotificationWindow *form : f.notify.popups()) {
        const QRect g(form->winLeft(), form->winTop(), 250, form->winHeight());
        // The 2 overlapping pixels are left out here as well. In an area 1050 high the top pop-up
        // ends at 150 and is 152 high, so it starts at -2 and only its lower 150 pixels fit
        // inside.
        QVERIFY2(area.contains(QRect(g.x(), g.y() + 2, g.width(), g.height() - 2)), qPrintable(form->notice().id));
        QVERIFY(!taken.intersects(g.adjusted(0, 2, 0, 0)));
        taken += g.adjusted(0, 2, 0, 0);
    }
}

void TestScreens::layoutChangeMovesThePopupsThatAreUp()
{
    Fixture f(QRect(0, 0, 1920, 1040));
    for (int i = 1; i <= 8; ++i)
        f.show(QString::number(i));
    f.tick(40);
    // The primary monitor is now a 1280 x 1024 one on the right: the pop-ups follow to its corner.
    f.desktop.setWorkArea(QRect(1920, 0, 1280, 1024));
    // The test calls relayout() itself after giving the desktop its new area. Both areas have 6
    // rows, so the seventh pop-up keeps its place at the foot of the second column: 3200 - 2 * 250
    // = 2700.
    f.notify.relayout();
    QCOMPARE(f.popup(QStringLiteral("1"))->winLeft(), 2950);
    QCOMPARE(f.popup(QStringLiteral("1"))->winTop() + f.popup(QStringLiteral("1"))->winHeight(), 1024);
    QCOMPARE(f.popup(QStringLiteral("7"))->winLeft(), 2700);
    QCOMPARE(f.popup(QStringLiteral("7"))->row(), 1);
    QCOMPARE(f.notify.takenCells(), 8);
    // A much smaller screen: two cells. What does not fit waits for a cell, none stays off-screen.
    f.desktop.setWorkArea(QRect(100, 50, 250, 300));
    f.notify.relayout();
    // Lets the pop-ups that lost their cell be deleted before they are counted.
    f.tick(1);
    QCOMPARE(f.notify.takenCells(), 2);
    QCOMPARE(f.notify.popups().size(), 2);
    QCOMPARE(f.notify.popupCount(), 2);
    // The area of 250 x 300 has one column and two rows. Of the 8 notices 2 stay up and 6 wait, so
    // none is lost.
    QCOMPARE(f.notify.queue().size(), 6);
    for (notify::NotificationWindow *form : f.notify.popups())
        QVERIFY(
            QRect(100, 50, 250, 300).contains(QRect(form->winLeft(), form->winTop() + 2, 250, form->winHeight() - 2)));
    // A cell given up goes to the newest notice that waits.
    f.popup(QStringLiteral("1"))->onCloseClicked();
    f.tick(1);
    QVERIFY(f.popup(QStringLiteral("8")));
    QCOMPARE(f.popup(QStringLiteral("8"))->winLeft(), 100);
    // Notice 8 takes over the bottom cell that notice 1 had: left edge 100, bottom edge 50 + 300 =
    // 350.
    QCOMPARE(f.popup(QStringLiteral("8"))->top(), 350);
}

void TestScreens::droppedReportTakesACell()
{
    // Room for a single cell, so each further notice has to push another into the queue.
    Fixture f(QRect(300, 100, 250, 150));
    // The loop runs to MaxQueued + 3 inclusive, which makes MaxQueued + 4 notices: one is up,
    // MaxQueued wait and 3 are dropped.
    for (int i = 0; i <= notify::NoticeQueue::MaxQueued + 3; ++i)
        f.show(QString::number(i));
    QCOMPARE(f.notify.droppedCount(), 3);
    // Drain: each pop-up closed gives its cell to the next.
    for (int guard = 0; guard < 100 && f.notify.droppedCount() > 0; ++guard) {
        if (notify::NotificationWindow *form = f.notify.newestPopup()) form->onCloseClicked();
        f.tick(1);
    }
    notify::NotificationWindow *report = f.notify.newestPopup();
    QVERIFY(report);
    QCOMPARE(report->notice().text, notify::NoticeQueue::droppedReportText(3));
    QCOMPARE(report->winLeft(), 300);
    QCOMPARE(report->top(), 250);
    // The report sits in the grid like an ordinary notice: first row, bottom edge at 100 + 150 =
    // 250.
    QCOMPARE(report->row(), 1);
}

void TestScreens::titleInkIsWhole_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::newRow("scale 1") << 1.0;
    QTest::newRow("scale 1.5") << 1.5;
    QTest::newRow("scale 2") << 2.0;
}

// Draws the same capitals twice, once through the label and once with free space around them, and
// compares the height of the ink. The dot of İ reaches highest and the cedillas of Ş and Ç lowest,
// so a label that is too tight loses rows at one end or the other.
void TestScreens::titleInkIsWhole()
{
    QFETCH(qreal, scale);
    Fixture f(QRect(0, 0, 1920, 1040));
    const QString capitals = QStringLiteral("İĞÜŞÖÇ");
    f.show(QStringLiteral("t"), capitals);
    notify::NoticeLabel *title = f.popup(QStringLiteral("t"))->titleLabel();
    // The title as the pop-up draws it, on white, at the screen's scale.
    QPalette white = title->palette();
    white.setColor(QPalette::Window, Qt::white);
    title->setPalette(white);
    title->setAutoFillBackground(true);
    // The image has the label's size in device pixels, and the ratio set next lets the label draw
    // in its logical units. At scale 1.5 a row of the label takes one and a half image rows.
    QImage shown(QSize(title->width(), title->height()) * scale, QImage::Format_RGB32);
    shown.setDevicePixelRatio(scale);
    shown.fill(Qt::white);
    title->render(&shown);
    // The same letters drawn with room all around: the whole ink.
    QImage whole(QSize(title->width(), title->height() * 3) * scale, QImage::Format_RGB32);
    whole.setDevicePixelRatio(scale);
    whole.fill(Qt::white);
    {
        // The block ends the painter before the image is read.
        QPainter p(&whole);
        p.setFont(title->font());
        p.setPen(Qt::black);
        // The point is the baseline. One label height is left free above the line of text and
        // about as much below it, so nothing is cut here.
        p.drawText(QPoint(0, title->height() + QFontMetrics(title->font()).ascent()), capitals);
    }
    const auto [shownTop, shownBottom] = inkRows(shown);
    const auto [wholeTop, wholeBottom] = inkRows(whole);
    // Also fails when nothing was drawn, since inkRows() then gives -1.
    QVERIFY(shownTop > 0); // not cut at the label's top edge
    // Heights are compared, not positions, because the letters start at different rows in the two
    // images.
    QCOMPARE(shownBottom - shownTop, wholeBottom - wholeTop);
}

void TestScreens::longTextsEndWithEllipsis_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("titleCut");
    QTest::addColumn<bool>("textCut");
    QString thousand;
    while (thousand.size() < 1000)
        thousand += QStringLiteral("Müşteri talebi güncellendi ");
    // The phrase has 27 characters, so 37 rounds give 999 and the loop adds one more; the cut
    // makes it exactly 1000.
    thousand.truncate(1000);
    QTest::newRow("short") << QStringLiteral("İade") << QStringLiteral("Ayşe: Merhaba") << false << false;
    QTest::newRow("1000-character text") << QStringLiteral("İade") << thousand << false << true;
    QTest::newRow("long title")
        << QStringLiteral("Çok uzun bir başlık ki iki satıra sığmayacak kadar uzun, gerçekten çok uzun bir başlık Ğ")
        << QStringLiteral("Mesaj") << true << false;
    // There is no space to break at, so the label has to split the word itself and still end with
    // the ellipsis.
    QTest::newRow("one endless word") << QString(300, QLatin1Char('W')) << QString(900, QLatin1Char('x')) << true
                                      << true;
}

void TestScreens::longTextsEndWithEllipsis()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, titleCut);
    QFETCH(bool, textCut);
    Fixture f(QRect(0, 0, 1920, 1040));
    f.show(QStringLiteral("e"), title, text);
    notify::NotificationWindow *form = f.popup(QStringLiteral("e"));
    const QString ellipsis(QChar(0x2026));
    // Title and text go through the same checks, each with its own expectation. A short text must
    // not end with the ellipsis, so the comparison works both ways.
    for (auto [label, cut] : {std::pair{form->titleLabel(), titleCut}, std::pair{form->textLabel(), textCut}}) {
        const QStringList lines = label->shownLines();
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.last().endsWith(ellipsis), cut);
        const QFontMetrics metrics(label->font());
        for (const QString &line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= label->width(), qPrintable(line));
        // The width check alone would let one line too many pass; this one makes sure that the
        // lines shown also fit the label's height.
        QVERIFY(label->heightOfLines(int(lines.size())) <= label->height());
    }
    QCOMPARE(form->textLabel()->text(), text); // the whole text for assistive tools
}

// Reads the pop-up as a screen reader would: the title is the name of the window, the message the
// name of the text label, and the close image must present itself as a button that can be pressed.
void TestScreens::accessibleNotification()
{
    Fixture f(QRect(0, 0, 1920, 1040));
    f.show(QStringLiteral("a"), QStringLiteral("Yeni Mesaj"), QStringLiteral("Ayşe Yılmaz: Merhaba"));
    notify::NotificationWindow *form = f.popup(QStringLiteral("a"));
    QAccessibleInterface *popup = QAccessible::queryAccessibleInterface(form);
    QVERIFY(popup);
    QCOMPARE(popup->role(), QAccessible::Notification);
    QCOMPARE(popup->text(QAccessible::Name), QStringLiteral("Yeni Mesaj"));
    // The text is the text label's, read once: no description repeats it.
    QCOMPARE(popup->text(QAccessible::Description), QString());
    QAccessibleInterface *text = QAccessible::queryAccessibleInterface(form->textLabel());
    QVERIFY(text);
    QCOMPARE(text->text(QAccessible::Name), QStringLiteral("Ayşe Yılmaz: Merhaba"));
    QVERIFY(popup->actionInterface());
    QVERIFY(popup->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QAccessibleInterface *close = QAccessible::queryAccessibleInterface(form->closeImage());
    QCOMPARE(close->role(), QAccessible::Button);
    QCOMPARE(close->text(QAccessible::Name), QStringLiteral("Kapat"));
    QVERIFY(close->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // The press action opens it as a click does.
    QSignalSpy clicks(&f.notify, &notify::NotificationManager::popupClicked);
    popup->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(clicks.size(), 1);
    // The second argument of popupClicked is the id of the notice.
    QCOMPARE(clicks.at(0).at(1).toString(), QStringLiteral("a"));
}

void TestScreens::keysReachTheNewestPopup_data()
{
    // Where the keyboard is: the main window, a modal dialog over it (as the settings dialog is), or
    // another window of the program.
    QTest::addColumn<QString>("where");
    QTest::newRow("main window") << QStringLiteral("main");
    QTest::newRow("modal dialog") << QStringLiteral("modal");
    QTest::newRow("other window") << QStringLiteral("other");
}

void TestScreens::keysReachTheNewestPopup()
{
    QFETCH(QString, where);
    Fixture f(QRect(0, 0, 1920, 1040));
    QWidget window;
    window.resize(300, 200);
    // The keys are installed before the dialog and the other window exist, so they have to work in
    // windows made later too.
    f.notify.installKeys();
    window.show();
    // Declared after its parent and so destroyed before it. The parent then no longer has the
    // dialog as a child to delete, which matters as both are on the stack.
    QDialog dialog(&window);
    QWidget other;
    QWidget *target = &window;
    if (where == QLatin1String("modal")) {
        dialog.setModal(true);
        dialog.resize(200, 100);
        dialog.show();
        target = &dialog;
    } else if (where == QLatin1String("other")) {
        other.resize(200, 100);
        other.show();
        target = &other;
    }
    target->activateWindow();
    // The pop-ups come only after the target is active, so the keys are tried with the keyboard
    // already in that window.
    QVERIFY(QTest::qWaitForWindowActive(target));
    f.show(QStringLiteral("old"));
    f.show(QStringLiteral("new"));
    QSignalSpy clicks(&f.notify, &notify::NotificationManager::popupClicked);

    // Two pop-ups are up, and the key must open the later one and leave the other alone.
    QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(clicks.size(), 1);
    QCOMPARE(clicks.at(0).at(1).toString(), QStringLiteral("new"));
    // The opened pop-up has to be gone first, since the next key acts on the newest one left,
    // which is then "old".
    QTRY_VERIFY(!f.popup(QStringLiteral("new")));

    // Closing: no click, the pop-up goes.
    QTest::keyClick(target, Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(!f.popup(QStringLiteral("old")));
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(f.notify.popupCount(), 0);
}

// Asks the X server through the xprop program what the window manager gets to see, so it needs an
// X11 display and xprop installed. If xprop cannot be started, waitForFinished() returns false and
// the test fails there.
void TestScreens::notificationWindowType()
{
    Fixture f(QRect(0, 0, 1920, 1040));
    f.show(QStringLiteral("w"));
    notify::NotificationWindow *form = f.popup(QStringLiteral("w"));
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(form->winId()),
                                          QStringLiteral("_NET_WM_WINDOW_TYPE"), QStringLiteral("_NET_WM_STATE")});
    QVERIFY(xprop.waitForFinished(10000));
    const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    // The notification type comes first: window managers take the first they know.
    QVERIFY2(out.contains(QStringLiteral("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NOTIFICATION")),
             qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("_NET_WM_STATE_ABOVE")), qPrintable(out));
    // A pop-up must not take the keyboard from the window the user is typing in.
    QVERIFY(!form->isActiveWindow());
}

// A missing or unknown value falls back to the primary screen; case and surrounding blanks do not
// matter, so " FARE " is read as the mouse's screen.
void TestScreens::popupScreenSetting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("missing") << QString() << int(notify::PopupScreen::Primary);
    QTest::newRow("birincil") << QStringLiteral("birincil") << int(notify::PopupScreen::Primary);
    QTest::newRow("pencere") << QStringLiteral("pencere") << int(notify::PopupScreen::MainWindow);
    QTest::newRow("FARE, blanks") << QStringLiteral(" FARE ") << int(notify::PopupScreen::Mouse);
    QTest::newRow("unknown") << QStringLiteral("ikinci") << int(notify::PopupScreen::Primary);
}

void TestScreens::popupScreenSetting()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    const notify::PopupScreen screen = notify::popupScreenFrom(value);
    QCOMPARE(int(screen), expected);
    // What is written for a screen must read back as the same screen, also when the value it came
    // from was spelled differently or unknown.
    QCOMPARE(notify::popupScreenFrom(notify::popupScreenValue(screen)), screen);
}

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
