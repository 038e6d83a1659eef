// Which platform plugin the program takes: xcb on a Wayland session with XWayland unless the user chose.
// How it draws: in software where the display has no direct rendering, unless the user chose.
#include "platform/DrawingChoice.h"
#include "platform/PlatformChoice.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using platform::DrawingChoice;
using platform::PlatformChoice;

// QTest's table stores cells by metatype, and drawing() needs three answers about direct rendering
// in one column: yes, no and not asked.
Q_DECLARE_METATYPE(std::optional<bool>)

class TestPlatformChoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choose_data();
    void choose();
    void refusedDisplay_data();
    void refusedDisplay();
    void commandLine_data();
    void commandLine();
    void drawing_data();
    void drawing();
};

void TestPlatformChoice::choose_data()
{
    // Six columns share one type, so two swapped cells in a row compile and pass QTest's type
    // check; each row has to keep exactly this order.
    QTest::addColumn<QByteArray>("qpa");
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("expected"); // empty: Qt's own choice
    QTest::addColumn<QString>("reasonPart");

    QTest::newRow("X11 session") << QByteArray() << QByteArray() << "x11"_ba << QByteArray() << ":0"_ba << QByteArray()
                                 << u"X11 session"_s;
    // A set display with neither a session type nor a Wayland display is enough to count as an X11
    // session.
    QTest::newRow("no session type, X display")
        << QByteArray() << QByteArray() << QByteArray() << QByteArray() << ":0"_ba << QByteArray() << u"X11 session"_s;
    QTest::newRow("Wayland with XWayland") << QByteArray() << QByteArray() << "wayland"_ba
                                           << "wayland-0"_ba
                                           << ":1"_ba
                                           << "xcb"_ba << u"XWayland"_s;
    // The Wayland display alone marks the session as Wayland, even when the session type is empty.
    // With ":1" set as well, the result is xcb.
    QTest::newRow("Wayland display only") << QByteArray() << QByteArray() << QByteArray() << "wayland-1"_ba
                                          << ":1"_ba
                                          << "xcb"_ba << u"XWayland"_s;
    // With no X display there is nothing for xcb to connect to, so wayland is named outright
    // instead of being left empty for Qt to decide.
    QTest::newRow("Wayland without XWayland")
        << QByteArray() << QByteArray() << "wayland"_ba
        << "wayland-0"_ba << QByteArray() << "wayland"_ba << u"without XWayland"_s;
    // Where the user chose, the expected platform is empty: choose() does not repeat the choice,
    // it only quotes the setting in the reason.
    QTest::newRow("user chose wayland") << "wayland"_ba << QByteArray() << "wayland"_ba
                                        << "wayland-0"_ba
                                        << ":1"_ba << QByteArray() << u"QT_QPA_PLATFORM=wayland"_s;
    QTest::newRow("user chose a list") << "wayland;xcb"_ba << QByteArray() << "wayland"_ba
                                       << "wayland-0"_ba
                                       << ":1"_ba << QByteArray() << u"QT_QPA_PLATFORM=wayland;xcb"_s;
    // Both settings are present and differ. The reason has to quote the argument, which shows that
    // it outranks the environment's xcb.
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

    // The last two values say that the X display opens and that there is no refusal text, which
    // keeps the fallback of refusedDisplay() out of these rows.
    const PlatformChoice choice = PlatformChoice::choose({qpa, argument, sessionType, wayland, display, true, {}});
    QCOMPARE(choice.platform, expected);
    // Only a part of the reason is compared, so its wording may change around that part; on
    // failure the whole reason is printed.
    QVERIFY2(choice.reason.contains(reasonPart), qPrintable(choice.reason));
}

void TestPlatformChoice::refusedDisplay_data()
{
    QTest::addColumn<QByteArray>("qpa");
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("fallback");

    QTest::newRow("XWayland opens") << QByteArray() << "wayland"_ba
                                    << "wayland-0"_ba << true << "xcb"_ba << false;
    // The one row that falls back: the session is Wayland, the user chose nothing, and xcb would
    // have been taken had the display opened.
    QTest::newRow("XWayland refuses") << QByteArray() << "wayland"_ba
                                      << "wayland-0"_ba << false << "wayland"_ba << true;
    // A choice by the user stands even when the display refuses: the platform stays empty and no
    // fallback is reported.
    QTest::newRow("refused, the user chose xcb") << "xcb"_ba
                                                 << "wayland"_ba
                                                 << "wayland-0"_ba << false << QByteArray() << false;
    // Without a Wayland display there is nothing to fall back on, so the decision is left to Qt as
    // in any X11 session.
    QTest::newRow("refused on an X11 session")
        << QByteArray() << "x11"_ba << QByteArray() << false << QByteArray() << false;
}

void TestPlatformChoice::refusedDisplay()
{
    QFETCH(QByteArray, qpa);
    QFETCH(QByteArray, sessionType);
    QFETCH(QByteArray, wayland);
    QFETCH(bool, opens);
    QFETCH(QByteArray, expected);
    QFETCH(bool, fallback);

    // The refusal text is passed in every row, also where the display opens. The first row still
    // expects xcb, so the flag decides and not the text.
    const PlatformChoice choice = PlatformChoice::choose({qpa, {}, sessionType, wayland, ":1"_ba, opens, u"refused"_s});
    QCOMPARE(choice.platform, expected);
    QCOMPARE(choice.fallback, fallback);
    // The reason has to carry both the display's name and the text of the refusal, here ":1" and
    // "refused".
    if (fallback) QVERIFY2(choice.reason.contains(u":1 cannot be opened (refused"_s), qPrintable(choice.reason));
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
    // The option is the last argument, so there is no value to read and the result has to be
    // empty.
    QTest::newRow("without a value") << QStringList{u"-platform"_s} << QByteArray();
}

void TestPlatformChoice::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    // Stands for argv[0], the program's name; the row's arguments follow from index 1.
    std::vector<QByteArray> storage{"velmora-alarm"_ba};
    for (const QString &a : arguments)
        storage.push_back(a.toUtf8());
    // The pointers are taken only once storage is full, and they stay valid only while storage
    // lives unchanged. data() detaches each array, so they lead to writable bytes as a real argv
    // does.
    std::vector<char *> argv;
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    // This argv has no closing null pointer, so the count is the only thing that ends the reading.
    // "without a value" gives a count of 2, with the option at index 1.
    QCOMPARE(PlatformChoice::current(int(argv.size()), argv.data()).platformArg, expected);
}

void TestPlatformChoice::drawing_data()
{
    QTest::addColumn<QByteArray>("quickBackend");
    QTest::addColumn<QByteArray>("rhiBackend");
    QTest::addColumn<QByteArray>("softwareGl");
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<bool>("platformArg");
    QTest::addColumn<std::optional<bool>>("directRendering");
    QTest::addColumn<bool>("software");
    QTest::addColumn<QString>("reasonPart");

    const QByteArray none;
    const std::optional<bool> unknown;
    // The base case: nothing chosen, xcb, and a plain no to direct rendering gives software. Most
    // rows below change one or two of these cells.
    QTest::newRow("X server without direct rendering")
        << none << none << none << "xcb"_ba << false << std::optional(false) << true << u"no direct rendering"_s;
    QTest::newRow("X server with direct rendering")
        << none << none << none << "xcb"_ba << false << std::optional(true) << false << u"renders directly"_s;
    // An empty optional is not a no: without an answer the drawing stays as it is, and the reason
    // says that it is unknown.
    QTest::newRow("X server not asked") << none << none << none << "xcb"_ba << false << unknown << false
                                        << u"unknown"_s;
    QTest::newRow("Wayland without a render node")
        << none << none << none << "wayland"_ba << false << std::optional(false) << true << u"no direct rendering"_s;
    // The same display as in the first row, but the user's renderer wins, so software is not
    // forced.
    QTest::newRow("user chose Qt Quick's renderer")
        << "rhi"_ba << none << none << "xcb"_ba << false << std::optional(false) << false << u"QT_QUICK_BACKEND=rhi"_s;
    QTest::newRow("user chose the graphics API") << none << "opengl"_ba << none << "xcb"_ba << false
                                                 << std::optional(false) << false << u"QSG_RHI_BACKEND=opengl"_s;
    // The variable asks for software even though the display renders directly, so it outranks the
    // answer in directRendering.
    QTest::newRow("software OpenGL asked for")
        << none << none << "1"_ba
        << "xcb"_ba << false << std::optional(true) << true << u"LIBGL_ALWAYS_SOFTWARE"_s;
    // The value counts and not merely the presence of the variable: "0" leaves the decision to
    // direct rendering.
    QTest::newRow("software OpenGL turned off")
        << none << none << "0"_ba
        << "xcb"_ba << false << std::optional(true) << false << u"renders directly"_s;
    // The missing direct rendering that means software on xcb and wayland changes nothing for
    // offscreen.
    QTest::newRow("offscreen") << none << none << none << "offscreen"_ba << false << std::optional(false) << false
                               << u"offscreen"_s;
    // Only platformArg differs from the first row, and it turns software off: the final platform
    // is then the command line's affair.
    QTest::newRow("-platform on the command line")
        << none << none << none << "xcb"_ba << true << std::optional(false) << false << u"as Qt chooses"_s;
}

void TestPlatformChoice::drawing()
{
    QFETCH(QByteArray, quickBackend);
    QFETCH(QByteArray, rhiBackend);
    QFETCH(QByteArray, softwareGl);
    QFETCH(QByteArray, platform);
    QFETCH(bool, platformArg);
    QFETCH(std::optional<bool>, directRendering);
    QFETCH(bool, software);
    QFETCH(QString, reasonPart);

    // The values are matched by position and the first four share a type, so their order has to
    // follow the fields of the input.
    const DrawingChoice choice =
        DrawingChoice::choose({quickBackend, rhiBackend, softwareGl, platform, platformArg, directRendering});
    QCOMPARE(choice.software, software);
    QVERIFY2(choice.reason.contains(reasonPart), qPrintable(choice.reason));
}

// Display and environment come in as plain values, so a QCoreApplication is enough and the test
// runs without a display.
QTEST_GUILESS_MAIN(TestPlatformChoice)
#include "tst_platform_choice.moc"
