// Which platform plugin the program takes: xcb on a Wayland session with XWayland unless the user chose.
#include "platform/PlatformChoice.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using platform::PlatformChoice;

class TestPlatformChoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choose_data();
    void choose();
    void commandLine_data();
    void commandLine();
};

void TestPlatformChoice::choose_data()
{
    QTest::addColumn<QByteArray>("qpa");
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("expected"); // empty: Qt's own choice
    QTest::addColumn<QString>("reasonPart");

    QTest::newRow("X11 session") << QByteArray() << QByteArray() << "x11"_ba << QByteArray() << ":0"_ba << QByteArray()
                                 << u"X11 session"_s;
    QTest::newRow("no session type, X display")
        << QByteArray() << QByteArray() << QByteArray() << QByteArray() << ":0"_ba << QByteArray() << u"X11 session"_s;
    QTest::newRow("Wayland with XWayland") << QByteArray() << QByteArray() << "wayland"_ba
                                           << "wayland-0"_ba
                                           << ":1"_ba
                                           << "xcb"_ba << u"XWayland"_s;
    QTest::newRow("Wayland display only") << QByteArray() << QByteArray() << QByteArray() << "wayland-1"_ba
                                          << ":1"_ba
                                          << "xcb"_ba << u"XWayland"_s;
    QTest::newRow("Wayland without XWayland")
        << QByteArray() << QByteArray() << "wayland"_ba
        << "wayland-0"_ba << QByteArray() << "wayland"_ba << u"without XWayland"_s;
    QTest::newRow("user chose wayland") << "wayland"_ba << QByteArray() << "wayland"_ba
                                        << "wayland-0"_ba
                                        << ":1"_ba << QByteArray() << u"QT_QPA_PLATFORM=wayland"_s;
    QTest::newRow("user chose a list") << "wayland;xcb"_ba << QByteArray() << "wayland"_ba
                                       << "wayland-0"_ba
                                       << ":1"_ba << QByteArray() << u"QT_QPA_PLATFORM=wayland;xcb"_s;
    QTest::newRow("-platform wins") << "xcb"_ba
                                    << "wayland"_ba
                                    << "wayland"_ba
                                    << "wayland-0"_ba
                                    << ":1"_ba << QByteArray() << u"-platform wayland"_s;
    QTest::newRow("offscreen on X11") << "offscreen"_ba << QByteArray() << "x11"_ba << QByteArray() << ":0"_ba
                                      << QByteArray() << u"QT_QPA_PLATFORM=offscreen"_s;
}

void TestPlatformChoice::choose()
{
    QFETCH(QByteArray, qpa);
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, expected);
    QFETCH(QString, reasonPart);

    const PlatformChoice choice = PlatformChoice::choose({qpa, argument, sessionType, wayland, display});
    QCOMPARE(choice.platform, expected);
    QVERIFY2(choice.reason.contains(reasonPart), qPrintable(choice.reason));
}

void TestPlatformChoice::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("none") << QStringList() << QByteArray();
    QTest::newRow("one dash") << QStringList{u"-platform"_s, u"wayland"_s} << "wayland"_ba;
    QTest::newRow("two dashes") << QStringList{u"--platform"_s, u"xcb"_s} << "xcb"_ba;
    QTest::newRow("among others") << QStringList{u"--disable-gpu"_s, u"-platform"_s, u"offscreen"_s, u"-style"_s,
                                                 u"fusion"_s}
                                  << "offscreen"_ba;
    QTest::newRow("without a value") << QStringList{u"-platform"_s} << QByteArray();
}

void TestPlatformChoice::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    std::vector<QByteArray> storage{"velmora-alarm"_ba};
    for (const QString &a : arguments)
        storage.push_back(a.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    QCOMPARE(PlatformChoice::current(int(argv.size()), argv.data()).platformArg, expected);
}

QTEST_GUILESS_MAIN(TestPlatformChoice)
#include "tst_platform_choice.moc"
