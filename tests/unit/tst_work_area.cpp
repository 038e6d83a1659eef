// The work area of a monitor from the struts of the desktop's panels: the monitor's own corner and
// size, whatever monitor is primary and wherever the panels are.
#include "platform/x11/Struts.h"

#include <QTest>

using platform::x11::Strut;

Q_DECLARE_METATYPE(std::vector<platform::x11::Strut>)

namespace {

// A panel along one edge of the root window, of thickness pixels, covering [from, to] along it.
Strut leftPanel(int thickness, int from, int to)
{
    Strut s;
    s.left = thickness, s.leftStartY = from, s.leftEndY = to;
    return s;
}
Strut rightPanel(int thickness, int from, int to)
{
    Strut s;
    s.right = thickness, s.rightStartY = from, s.rightEndY = to;
    return s;
}
Strut topPanel(int thickness, int from, int to)
{
    Strut s;
    s.top = thickness, s.topStartX = from, s.topEndX = to;
    return s;
}
Strut bottomPanel(int thickness, int from, int to)
{
    Strut s;
    s.bottom = thickness, s.bottomStartX = from, s.bottomEndX = to;
    return s;
}

} // namespace

class TestWorkArea : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layouts_data();
    void layouts();
};

void TestWorkArea::layouts_data()
{
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<QSize>("root");
    QTest::addColumn<std::vector<Strut>>("struts");
    QTest::addColumn<QRect>("expected");

    const QSize single(1920, 1080);
    QTest::newRow("no panel") << QRect(0, 0, 1920, 1080) << single << std::vector<Strut>{} << QRect(0, 0, 1920, 1080);
    QTest::newRow("48 px panel at the left")
        << QRect(0, 0, 1920, 1080) << single << std::vector<Strut>{leftPanel(48, 0, 1079)} << QRect(48, 0, 1872, 1080);
    QTest::newRow("30 px panel at the top")
        << QRect(0, 0, 1920, 1080) << single << std::vector<Strut>{topPanel(30, 0, 1919)} << QRect(0, 30, 1920, 1050);
    QTest::newRow("panel at the right") << QRect(0, 0, 1920, 1080) << single
                                        << std::vector<Strut>{rightPanel(40, 0, 1079)} << QRect(0, 0, 1880, 1080);
    QTest::newRow("panel at the bottom") << QRect(0, 0, 1920, 1080) << single
                                         << std::vector<Strut>{bottomPanel(30, 0, 1919)} << QRect(0, 0, 1920, 1050);
    QTest::newRow("old-style strut at the bottom")
        << QRect(0, 0, 1920, 1080) << single << std::vector<Strut>{Strut::fullEdges(0, 0, 0, 24, single)}
        << QRect(0, 0, 1920, 1056);
    QTest::newRow("panels on every edge") << QRect(0, 0, 1920, 1080) << single
                                          << std::vector<Strut>{leftPanel(48, 0, 1079), topPanel(30, 0, 1919),
                                                                rightPanel(10, 0, 1079), bottomPanel(24, 0, 1919)}
                                          << QRect(48, 30, 1862, 1026);

    // Two monitors: 1920 x 1080 on the left, 1280 x 1024 (primary) on the right at +1920+0.
    const QSize wide(3200, 1080);
    const QRect left(0, 0, 1920, 1080), right(1920, 0, 1280, 1024);
    const Strut leftBottomPanel = bottomPanel(30, 0, 1919); // the tray panel of the left monitor
    QTest::newRow("primary right, panel on the left monitor: right monitor whole")
        << right << wide << std::vector<Strut>{leftBottomPanel} << right;
    QTest::newRow("panel on the left monitor: left monitor ends at 1050")
        << left << wide << std::vector<Strut>{leftBottomPanel} << QRect(0, 0, 1920, 1050);
    // A panel at the bottom of the shorter right monitor: measured from the root window's bottom
    // edge (1080), it reserves 56 + 30 pixels.
    QTest::newRow("panel at the bottom of the right monitor")
        << right << wide << std::vector<Strut>{bottomPanel(86, 1920, 3199)} << QRect(1920, 0, 1280, 994);
    QTest::newRow("left panel of the right monitor")
        << right << wide << std::vector<Strut>{leftPanel(1920 + 48, 0, 1023)} << QRect(1968, 0, 1232, 1024);
    QTest::newRow("left panel of the right monitor leaves the left one")
        << left << wide << std::vector<Strut>{leftPanel(1920 + 48, 0, 1023)} << left;

    // Primary monitor below: 1920 x 1080 at +0+1080 under another.
    const QSize tall(1920, 2160);
    const QRect below(0, 1080, 1920, 1080);
    QTest::newRow("primary below, top panel of the upper monitor")
        << below << tall << std::vector<Strut>{topPanel(30, 0, 1919)} << below;
    QTest::newRow("primary below, bottom panel")
        << below << tall << std::vector<Strut>{bottomPanel(40, 0, 1919)} << QRect(0, 1080, 1920, 1040);
    QTest::newRow("a strut that would take the whole monitor is ignored")
        << QRect(0, 0, 1920, 1080) << single << std::vector<Strut>{leftPanel(1920, 0, 1079)} << QRect(0, 0, 1920, 1080);
}

void TestWorkArea::layouts()
{
    QFETCH(QRect, monitor);
    QFETCH(QSize, root);
    QFETCH(std::vector<Strut>, struts);
    QFETCH(QRect, expected);
    QCOMPARE(platform::x11::workAreaFromStruts(monitor, root, struts), expected);
}

QTEST_GUILESS_MAIN(TestWorkArea)
#include "tst_work_area.moc"
