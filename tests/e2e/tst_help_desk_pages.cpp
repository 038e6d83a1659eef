// The program as a user runs it, against help-desk pages built as production ones are: two origins on
// one fixture, the home and a second one that serves a CDN's script and a third party's widget. The
// frame that writes a notice decides whether it shows, whatever script wrote it; the home site's own
// alert sound plays without a click, another origin's does not.
#include "ProgramHarness.h"
#include "gui/WebEngineTest.h"

using namespace e2e;
using namespace Qt::Literals::StringLiterals;

namespace {

// A notice that stays on screen (kind 1): its pop-up's window is named "title - text".
QByteArray noticeCall(const QByteArray &title, const QByteArray &text)
{
    return "console.log(JSON.stringify({ntype: 1, ntitle: '" + title + "', nmsg: '" + text + "'}))";
}

} // namespace

class TestHelpDeskPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void theFrameDecides_data();
    void theFrameDecides();
    void ownAlertSoundWithoutClick_data();
    void ownAlertSoundWithoutClick();

private:
    // The second origin as another site (its frames run in a process of their own) and as another origin of
    // the home's own site.
    QByteArray otherSite() const { return "http://localhost:" + QByteArray::number(m_other.serverPort()); }
    QByteArray otherOrigin() const { return "http://127.0.0.1:" + QByteArray::number(m_other.serverPort()); }
    QByteArray homeOrigin() const { return "http://127.0.0.1:" + QByteArray::number(m_home.serverPort()); }
    // Starts the program on the home page at path; extraSettings: lines for settings.dat.
    std::unique_ptr<Program> start(const QByteArray &path, const QByteArray &extraSettings = {});

    X11 m_x;
    TestPageServer m_home;
    TestPageServer m_other;
};

void TestHelpDeskPages::initTestCase()
{
    QVERIFY2(m_x.ok(), "needs the X server of the test command");
    // The home site's own helper, which any frame that loads it can call.
    TestPageServer::Reply helper;
    helper.contentType = "text/javascript";
    helper.body = "function raise(title, text) { console.log(JSON.stringify({ntype: 1, ntitle: title, nmsg: text})); }";
    m_home.replies["/helper.js"] = helper;
    // The help-desk's bundle, as a CDN serves it.
    TestPageServer::Reply bundle;
    bundle.contentType = "text/javascript";
    bundle.body = noticeCall("CDN", "paket");
    m_other.replies["/bundle.js"] = bundle;
    // A widget of another origin that calls the home's helper, then tells its parent it has.
    m_other.pages["/widget"] = "<html><body><script src=\"" + homeOrigin() +
                               "/helper.js\"></script><script>raise('Sahte', 'reklam'); "
                               "parent.postMessage('yazdı', '*');</script></body></html>";
    // After the widget has written, the home writes a marker: the program takes a page's lines in their
    // order, so once the marker shows, the widget's line has been decided.
    const QByteArray marker =
        "<script>addEventListener('message', () => " + noticeCall("Gerçek", "işaretçi") + ");</script>";
    m_home.pages["/cdn"] = "<html><body><script src=\"" + otherSite() + "/bundle.js\"></script></body></html>";
    m_home.pages["/eval"] = "<html><body><script>eval(\"" + noticeCall("Eval", "kod") + "\");</script></body></html>";
    m_home.pages["/function"] =
        "<html><body><script>new Function(\"" + noticeCall("Function", "kod") + "\")();</script></body></html>";
    m_home.pages["/timeout"] =
        "<html><body><script>setTimeout(\"" + noticeCall("Timeout", "kod") + "\", 0);</script></body></html>";
    m_home.pages["/blob"] = "<html><body><script>const s = document.createElement('script'); "
                            "s.src = URL.createObjectURL(new Blob([\"" +
                            noticeCall("Blob", "kod") +
                            "\"], {type: 'text/javascript'})); document.body.append(s);</script></body></html>";
    m_home.pages["/data"] = "<html><body><script src=\"data:text/javascript," +
                            QByteArray(noticeCall("Data", "kod")).toPercentEncoding() + "\"></script></body></html>";
    m_home.pages["/widget-other-site"] =
        "<html><body>" + marker + "<iframe src=\"" + otherSite() + "/widget\"></iframe></body></html>";
    m_home.pages["/widget-other-origin"] =
        "<html><body>" + marker + "<iframe src=\"" + otherOrigin() + "/widget\"></iframe></body></html>";

    // The alert sound at load, before anyone clicks: an audio element and Web Audio; the page reports to
    // its own server.
    TestPageServer::Reply ring;
    QFile wav(binDir() + QStringLiteral("/notify.wav"));
    QVERIFY(wav.open(QIODevice::ReadOnly));
    ring.body = wav.readAll();
    ring.contentType = "audio/wav";
    m_home.replies["/ring.wav"] = ring;
    m_other.replies["/ring.wav"] = ring;
    const QByteArray ringPage =
        "<html><body><script>const context = new AudioContext(); new Audio('/ring.wav').play().then("
        "() => 'played', e => e.name).then(audio => fetch('/report?audio=' + audio + '&context=' + context.state))"
        "</script></body></html>";
    m_home.pages["/ring"] = ringPage;
    m_other.pages["/ring"] = ringPage;
    m_home.pages["/ring-elsewhere"] =
        "<html><body><script>location = '" + otherSite() + "/ring';</script></body></html>";
}

std::unique_ptr<Program> TestHelpDeskPages::start(const QByteArray &path, const QByteArray &extraSettings)
{
    auto program = std::make_unique<Program>(QUrl(QString::fromLatin1(homeOrigin() + path)), false);
    if (!extraSettings.isEmpty()) {
        QFile settings(program->dir() + QStringLiteral("/settings.dat"));
        if (settings.open(QIODevice::Append)) settings.write(extraSettings + "\r\n");
    }
    QProcessEnvironment env = program->process().processEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.sources.info=true"));
    program->process().setProcessEnvironment(env);
    if (!program->start()) return nullptr;
    return program;
}

void TestHelpDeskPages::theFrameDecides_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("shown");   // the pop-up's window name
    QTest::addColumn<QString>("refused"); // a pop-up that must not show; empty: none
    QTest::addColumn<QString>("logged");  // the frame's origin in the refusal's line

    QTest::newRow("script from a CDN host")
        << QByteArray("/cdn") << QByteArray() << u"CDN - paket"_s << QString() << QString();
    QTest::newRow("eval") << QByteArray("/eval") << QByteArray() << u"Eval - kod"_s << QString() << QString();
    QTest::newRow("new Function") << QByteArray("/function") << QByteArray() << u"Function - kod"_s << QString()
                                  << QString();
    QTest::newRow("setTimeout with a string")
        << QByteArray("/timeout") << QByteArray() << u"Timeout - kod"_s << QString() << QString();
    QTest::newRow("blob: script") << QByteArray("/blob") << QByteArray() << u"Blob - kod"_s << QString() << QString();
    QTest::newRow("data: script") << QByteArray("/data") << QByteArray() << u"Data - kod"_s << QString() << QString();
    QTest::newRow("widget of another site calls the home's helper")
        << QByteArray("/widget-other-site") << QByteArray() << u"Gerçek - işaretçi"_s << u"Sahte - reklam"_s
        << QString::fromLatin1(otherSite());
    QTest::newRow("widget of another origin of the site calls the home's helper")
        << QByteArray("/widget-other-origin") << QByteArray() << u"Gerçek - işaretçi"_s << u"Sahte - reklam"_s
        << QString::fromLatin1(otherOrigin());
    QTest::newRow("widget of a listed origin")
        << QByteArray("/widget-other-site") << QByteArray("BILDIRIM_KAYNAKLARI=" + otherSite()) << u"Sahte - reklam"_s
        << QString() << QString();
}

void TestHelpDeskPages::theFrameDecides()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, settings);
    QFETCH(QString, shown);
    QFETCH(QString, refused);
    QFETCH(QString, logged);
    const std::unique_ptr<Program> program = start(path, settings);
    QVERIFY(program);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOf(program->pid(), shown).size(), 1, 20000);
    if (!refused.isEmpty()) {
        QCOMPARE(m_x.windowsOf(program->pid(), refused).size(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            program->stderrText().contains(u"A notice written in a frame of "_s + logged + u" was refused"_s), 5000);
        // Only the origin, never the text.
        QVERIFY(!program->stderrText().contains(u"reklam"_s));
    }
}

void TestHelpDeskPages::ownAlertSoundWithoutClick_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("home");
    QTest::addColumn<QByteArray>("report"); // what the page reports, or its beginning

    QTest::newRow("home site") << QByteArray("/ring") << true << QByteArray("/report?audio=played&context=running");
    // Web Audio follows the engine's own rule there, which lets a main frame's context run.
    QTest::newRow("another origin") << QByteArray("/ring-elsewhere") << false
                                    << QByteArray("/report?audio=NotAllowedError&");
}

void TestHelpDeskPages::ownAlertSoundWithoutClick()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, home);
    QFETCH(QByteArray, report);
    TestPageServer &server = home ? m_home : m_other;
    server.requested.clear();
    const std::unique_ptr<Program> program = start(path);
    QVERIFY(program);
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(server.requested.cbegin(), server.requested.cend(),
                                         [](const QByteArray &p) { return p.startsWith("/report"); }),
                             20000);
    const auto reported = std::find_if(server.requested.cbegin(), server.requested.cend(),
                                       [](const QByteArray &p) { return p.startsWith("/report"); });
    QVERIFY2(reported->startsWith(report), reported->constData());
}

QTEST_MAIN(TestHelpDeskPages)
#include "tst_help_desk_pages.moc"
