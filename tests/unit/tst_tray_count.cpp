// What the tray's bell counts and what its hint says: the page's own unread count (its badge first, else a
// leading "(N)" in its title) before the program's missed notices.
#include "app/Tray.h"
#include "app/TrayBadge.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestTrayCount : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decision_data();
    void decision();
};

void TestTrayCount::decision_data()
{
    QTest::addColumn<qint64>("badge"); // navigator.setAppBadge's count, 0: none
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("missed");
    QTest::addColumn<QString>("bell"); // the badge's text
    QTest::addColumn<QString>("hint");

    QTest::addRow("nothing") << qint64(0) << u"Gelen kutusu"_s << 0 << u""_s << u"Velmora Alarm"_s;
    QTest::addRow("missed only, as before")
        << qint64(0) << u"Gelen kutusu"_s << 2 << u"2"_s << u"Velmora Alarm — 2 yeni bildirim"_s;
    QTest::addRow("title count") << qint64(0) << u"(3) Gelen kutusu"_s << 0 << u"3"_s
                                 << u"Velmora Alarm — 3 okunmamış"_s;
    // The bell shows 3, not 4: missed notices are not added to the page's count, though the hint
    // lists both.
    QTest::addRow("title count and missed")
        << qint64(0) << u"(3) Gelen kutusu"_s << 1 << u"3"_s << u"Velmora Alarm — 3 okunmamış, 1 yeni bildirim"_s;
    // The badge's 7 replaces the title's 3 in the bell and in the hint.
    QTest::addRow("badge before the title")
        << qint64(7) << u"(3) Gelen kutusu"_s << 1 << u"7"_s << u"Velmora Alarm — 7 okunmamış, 1 yeni bildirim"_s;
    QTest::addRow("badge alone") << qint64(4) << u"Gelen kutusu"_s << 0 << u"4"_s << u"Velmora Alarm — 4 okunmamış"_s;
    // The bell has room for one digit, so counts above nine become "9+"; the hint still gives the
    // exact 12.
    QTest::addRow("badge past nine") << qint64(12) << u""_s << 0 << u"9+"_s << u"Velmora Alarm — 12 okunmamış"_s;
    // The badge's count is wider than an int. It must be capped at 2147483647, the largest int,
    // and not wrap round to a wrong or negative number.
    QTest::addRow("huge badge") << Q_INT64_C(9007199254740991) << u""_s << 0 << u"9+"_s
                                << u"Velmora Alarm — 2147483647 okunmamış"_s;
    QTest::addRow("blanks before the count")
        << qint64(0) << u"  (15) Talepler"_s << 0 << u"9+"_s << u"Velmora Alarm — 15 okunmamış"_s;
    // A zero in the title counts as no count, so the bell falls back to the 2 missed notices.
    QTest::addRow("zero in the title: the missed count")
        << qint64(0) << u"(0) Gelen kutusu"_s << 2 << u"2"_s << u"Velmora Alarm — 2 yeni bildirim"_s;
    QTest::addRow("count not at the start") << qint64(0) << u"Gelen kutusu (3)"_s << 0 << u""_s << u"Velmora Alarm"_s;
    QTest::addRow("not a number") << qint64(0) << u"(yeni) Gelen kutusu"_s << 1 << u"1"_s
                                  << u"Velmora Alarm — 1 yeni bildirim"_s;
    // Without the closing parenthesis the 3 is ordinary title text and gives no count.
    QTest::addRow("no closing parenthesis") << qint64(0) << u"(3 Gelen kutusu"_s << 0 << u""_s << u"Velmora Alarm"_s;
}

void TestTrayCount::decision()
{
    QFETCH(qint64, badge);
    QFETCH(QString, title);
    QFETCH(int, missed);
    QFETCH(QString, bell);
    QFETCH(QString, hint);
    // The page's count is worked out once and feeds both results. The bell then takes it if it is
    // above zero, else the missed count; the hint receives the two numbers separately.
    const int page = app::TrayBadge::pageCount(badge, title);
    QCOMPARE(app::TrayBadge::text(app::TrayBadge::shownCount(page, missed)), bell);
    QCOMPARE(app::Tray::hint(missed, {}, page), hint);
}

// The functions tested need no application object or event loop, so none is created.
QTEST_APPLESS_MAIN(TestTrayCount)
#include "tst_tray_count.moc"
