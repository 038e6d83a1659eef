// Media permission prompts against real pages on a local server, with the engine's fake camera and
// microphone: the question and its answers, the status text that follows the tracks pages hold, and
// requests for features that are not media.
#include "WebEngineTest.h"
#include "browser/BrowserPage.h"
#include "browser/Runtime.h"
#include "prompts/MediaPrompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

namespace {

// Answers every GET with the page registered for its path.
// Scripts of the test pages: start(name, constraints[, display]) keeps the stream under that name and logs
// "name:" with the track kinds and states, or the error's name; stop(name) ends its tracks.
const QByteArray kHelpers =
    "<script>window.streams = {};"
    "function start(name, constraints, display) {"
    "  const md = navigator.mediaDevices;"
    "  (display ? md.getDisplayMedia(constraints) : md.getUserMedia(constraints)).then(function (s) {"
    "    streams[name] = s;"
    "    console.log(name + ':' + s.getTracks().map(function (t) { return t.kind + ' ' + t.readyState; }).sort());"
    "  }, function (e) { console.log(name + ':' + e.name); });"
    "}"
    "function stop(name) { streams[name].getTracks().forEach(function (t) { t.stop(); }); }"
    "</script>";

// One window with its page, wired to the prompts as the main window wires them.
struct Browser {
    // Held by value, so each test's Browser takes the view down with it when the test function
    // returns. That also puts the end of a Browser before that of the profile, which the test
    // object owns for the whole run.
    QWidget window;
    QWebEngineView *view = nullptr;
    browser::BrowserPage *page = nullptr;
    prompts::MediaPrompts *prompts = nullptr;
    QStringList statuses;
    QStringList lines; // console lines the prompts left alone

    explicit Browser(QWebEngineProfile *profile)
    {
        view = new QWebEngineView(&window);
        page = new browser::BrowserPage(profile, view);
        view->setPage(page);
        window.resize(640, 480);
        view->resize(window.size());
        prompts = new prompts::MediaPrompts(
            &window, [this](const QString &text) { statuses.append(text); }, &window);
        prompts->attach(page);
        // Each console message is offered to the prompts first and kept in lines only when they
        // return false. The results that the page helpers log are read from there, so a message
        // the prompts took by mistake would show up as a timeout in lineStarting.
        QObject::connect(page, &browser::BrowserPage::consoleMessage, &window,
                         [this](int, const QString &message, int, const QString &) {
                             if (!prompts->consoleMessage(message)) lines.append(message);
                         });
        window.show();
    }

    // True only if loadFinished came within 20 seconds and reported success. The spy exists before
    // the load starts, so the signal cannot be missed.
    bool load(const QUrl &url)
    {
        QSignalSpy spy(page, &QWebEnginePage::loadFinished);
        page->load(url);
        return spy.wait(20000) && spy.first().first().toBool();
    }
    // Does not wait for the script or report its errors; callers learn the outcome from a console
    // line or a status text.
    void run(const QString &script) { page->runJavaScript(script); }
    // The console line that starts with prefix, once it has come.
    QString lineStarting(const QString &prefix, int timeoutMs = 20000)
    {
        // An empty text stands for "not found yet", so a line made of the prefix alone keeps the
        // wait going until the timeout. With prefix "s:", the line "s:audio live,video live" gives
        // "audio live,video live".
        QString found;
        const bool came = QTest::qWaitFor(
            [&] {
                // The whole list is scanned again at each poll, so a line that came before the
                // call counts too, and the last match wins.
                for (const QString &line : std::as_const(lines))
                    if (line.startsWith(prefix)) found = line.mid(prefix.size());
                return !found.isEmpty();
            },
            timeoutMs);
        return came ? found : QString();
    }
};

// Polls for the active modal widget while the event loop runs, which lets the page's request
// arrive and the box open. Gives null after 20 seconds, or when the modal widget is something
// other than a message box. The box stays the property of whoever opened it.
QMessageBox *waitForQuestion()
{
    QMessageBox *box = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            return box && box->isVisible();
        },
        20000);
    return shown ? box : nullptr;
}

void respond(QMessageBox *box, const QString &answer)
{
    // "close" dismisses the box without pressing a button. Anything other than "close" and "yes"
    // presses No, so a misspelt answer in a data row counts as a refusal. The box must have both
    // buttons, as the result of button() is used unchecked.
    if (answer == QLatin1String("close"))
        box->close();
    else
        box->button(answer == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No)->click();
}

} // namespace

// The tests that need a page each build their own Browser, so recorded statuses and console lines
// start empty every time, while the server and the profile are shared by all tests.
class TestMedia : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void question_data();
    void question();
    void requestsAskedOneAtATime();
    void statusFollowsTracks_data();
    void statusFollowsTracks();
    void statusJoinsTheFramesOfAPage();
    void otherFeaturesRefusedWithoutQuestion_data();
    void otherFeaturesRefusedWithoutQuestion();
    void consoleLines_data();
    void consoleLines();

private:
    TestPageServer m_server;
    QWebEngineProfile *m_profile = nullptr;
};

void TestMedia::initTestCase()
{
    m_server.pages["/"] = "<html><body><p>media</p>" + kHelpers + "</body></html>";
    // The inner frame loads "/", so both documents carry the helpers and each keeps its own
    // streams. They share an origin, which lets a script in the main frame call
    // frames.inner.start() directly.
    m_server.pages["/framed"] =
        "<html><body>" + kHelpers + "<iframe name=inner src=\"/\" allow=\"camera; microphone\"></iframe></body></html>";
    m_profile = new QWebEngineProfile(this);
}

void TestMedia::question_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("asked"); // the question after the origin
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("result");

    // The question is compared whole, so the space before the colon, the line breaks and the
    // wording must match the box exactly.
    const QString both = QStringLiteral(" is asking for permission to access : \nDevice audio\nDevice video\n\n"
                                        "Do you want allow it?");
    const QString bothCall = QStringLiteral("start('s', {audio: true, video: true})");
    // The helper sorts its track descriptions before logging, so audio comes before video whatever
    // order the stream lists them in.
    QTest::newRow("camera and microphone, yes") << bothCall << both << "yes"
                                                << "audio live,video live";
    QTest::newRow("camera and microphone, no") << bothCall << both << "no"
                                               << "NotAllowedError";
    // Closing the box has to count as a refusal: the page sees the same error as after No, not a
    // request left pending.
    QTest::newRow("camera and microphone, box closed") << bothCall << both << "close"
                                                       << "NotAllowedError";
    QTest::newRow("camera, yes") << "start('s', {video: true})"
                                 << " is asking for permission to access : \nDevice video\n\nDo you want allow it?"
                                 << "yes"
                                 << "video live";
    QTest::newRow("microphone, no") << "start('s', {audio: true})"
                                    << " is asking for permission to access : \nDevice audio\n\nDo you want allow it?"
                                    << "no"
                                    << "NotAllowedError";
    // The third argument makes the helper call getDisplayMedia, and the question then has to name
    // desktop sources instead of devices.
    QTest::newRow("desktop with audio, no")
        << "start('s', {video: true, audio: true}, true)"
        << " is asking for permission to access : \nDesktop audio\nDesktop video\n\nDo you want allow it?"
        << "no"
        << "NotAllowedError";
}

void TestMedia::question()
{
    QFETCH(QString, call);
    QFETCH(QString, asked);
    QFETCH(QString, answer);
    QFETCH(QString, result);

    Browser b(m_profile);
    QVERIFY(b.load(m_server.url("/")));
    b.run(call);
    QMessageBox *box = waitForQuestion();
    QVERIFY(box);
    // The text is checked before answering, since the box may be gone afterwards.
    QCOMPARE(box->text(), m_server.origin() + asked);
    respond(box, answer);
    // A result line means the page's promise has settled, so the check after it looks for a
    // question left open or asked twice.
    QCOMPARE(b.lineStarting(QStringLiteral("s:")), result);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMedia::requestsAskedOneAtATime()
{
    Browser b(m_profile);
    QVERIFY(b.load(m_server.url("/")));
    b.run(QStringLiteral("start('a', {audio: true})"));
    QMessageBox *first = waitForQuestion();
    QVERIFY(first);
    // The second request waits for the first question to be answered, and gets its own: the page has
    // made it once its script has run.
    bool asked = false;
    b.page->runJavaScript(QStringLiteral("start('v', {video: true})"), [&asked](const QVariant &) { asked = true; });
    QTRY_VERIFY(asked);
    bool posted = false;
    // A queued call runs after the events already posted to the application, so anything the
    // second request had queued by now is handled before the check that the first box is still the
    // active one.
    QMetaObject::invokeMethod(
        qApp, [&posted] { posted = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(posted);
    QCOMPARE(QApplication::activeModalWidget(), first);
    // The blank line right after the audio entry shows that the second request was not merged in:
    // a joint question would read "\nDevice audio\nDevice video\n\n".
    QVERIFY(first->text().contains(QLatin1String("\nDevice audio\n\n")));
    respond(first, QStringLiteral("yes"));
    QCOMPARE(b.lineStarting(QStringLiteral("a:")), QStringLiteral("audio live"));

    QMessageBox *second = waitForQuestion();
    QVERIFY(second);
    QVERIFY(second != first);
    QVERIFY(second->text().contains(QLatin1String("\nDevice video\n\n")));
    respond(second, QStringLiteral("no"));
    QCOMPARE(b.lineStarting(QStringLiteral("v:")), QStringLiteral("NotAllowedError"));
}

void TestMedia::statusFollowsTracks_data()
{
    QTest::addColumn<QString>("constraints");
    QTest::addColumn<QString>("held");

    QTest::newRow("camera") << "{video: true}"
                            << "Video access : True - Audio access : False";
    QTest::newRow("microphone") << "{audio: true}"
                                << "Video access : False - Audio access : True";
    QTest::newRow("both") << "{video: true, audio: true}"
                          << "Video access : True - Audio access : True";
}

// Follows one stream from grant to stop and expects the newest status to match the tracks held at
// each point.
void TestMedia::statusFollowsTracks()
{
    QFETCH(QString, constraints);
    QFETCH(QString, held);

    Browser b(m_profile);
    QVERIFY(b.load(m_server.url("/")));
    b.run(QStringLiteral("start('s', %1)").arg(constraints));
    QMessageBox *box = waitForQuestion();
    QVERIFY(box);
    respond(box, QStringLiteral("yes"));
    // Waits until the page has stored the stream under its name; without it stop('s') would find
    // nothing to stop.
    QVERIFY(!b.lineStarting(QStringLiteral("s:")).isEmpty());
    // While no status has come the index is -1, for which value() gives an empty text instead of
    // failing, so the comparison is simply tried again.
    QTRY_COMPARE_WITH_TIMEOUT(b.statuses.value(b.statuses.size() - 1), held, 10000);

    b.run(QStringLiteral("stop('s')"));
    QTRY_COMPARE_WITH_TIMEOUT(b.statuses.value(b.statuses.size() - 1),
                              QStringLiteral("Video access : False - Audio access : False"), 10000);
    // The watcher's reports are the prompts' own, not lines for the rest of the program.
    for (const QString &line : std::as_const(b.lines))
        QVERIFY2(!line.contains(QLatin1String("MEDIA")), qPrintable(line));
}

// The status has to combine what each frame holds: video in the main frame and audio in the inner
// one give True for both, though neither frame holds both.
void TestMedia::statusJoinsTheFramesOfAPage()
{
    Browser b(m_profile);
    QVERIFY(b.load(m_server.url("/framed")));
    const auto current = [&] { return b.statuses.value(b.statuses.size() - 1); };

    b.run(QStringLiteral("start('main', {video: true})"));
    QMessageBox *box = waitForQuestion();
    QVERIFY(box);
    respond(box, QStringLiteral("yes"));
    QTRY_COMPARE_WITH_TIMEOUT(current(), QStringLiteral("Video access : True - Audio access : False"), 10000);

    b.run(QStringLiteral("frames.inner.start('inner', {audio: true})"));
    box = waitForQuestion();
    QVERIFY(box);
    respond(box, QStringLiteral("yes"));
    QTRY_COMPARE_WITH_TIMEOUT(current(), QStringLiteral("Video access : True - Audio access : True"), 10000);

    // The frame's camera stays on when the inner frame gives up its microphone.
    b.run(QStringLiteral("frames.inner.stop('inner')"));
    QTRY_COMPARE_WITH_TIMEOUT(current(), QStringLiteral("Video access : True - Audio access : False"), 10000);

    // Leaving the page ends its access.
    QVERIFY(b.load(m_server.url("/")));
    // No script stopped the main frame's camera here, so the change to False must come from the
    // navigation itself.
    QTRY_COMPARE_WITH_TIMEOUT(current(), QStringLiteral("Video access : False - Audio access : False"), 10000);
}

void TestMedia::otherFeaturesRefusedWithoutQuestion_data()
{
    QTest::addColumn<QString>("call");
    // Kept as int because the recorded signal argument is read back with toInt().
    QTest::addColumn<int>("feature");
    QTest::addColumn<QString>("result");

    QTest::newRow("geolocation")
        << "navigator.geolocation.getCurrentPosition(function () { console.log('r:located'); },"
           " function (e) { console.log('r:' + e.code); })"
        << int(QWebEnginePage::Geolocation) << "1"; // PERMISSION_DENIED
    QTest::newRow("notifications") << "Notification.requestPermission().then(function (p) { console.log('r:' + p); })"
                                   << int(QWebEnginePage::Notifications) << "denied";
}

void TestMedia::otherFeaturesRefusedWithoutQuestion()
{
    QFETCH(QString, call);
    QFETCH(int, feature);
    QFETCH(QString, result);

    Browser b(m_profile);
    QVERIFY(b.load(m_server.url("/")));
    QSignalSpy requests(b.page, &QWebEnginePage::featurePermissionRequested);
    bool asked = false;
    QTimer watch;
    // Checks every 10 ms while lineStarting runs the event loop. The flag stays set once a modal
    // widget was seen, so a question that has closed again by the end still fails the test.
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] { asked = asked || QApplication::activeModalWidget(); });
    watch.start(10);
    b.run(call);
    QCOMPARE(b.lineStarting(QStringLiteral("r:")), result);
    // Exactly one request shows that the page's call reached the program and was refused there,
    // not turned down earlier by the engine. Argument 0 of the signal is the origin and argument 1
    // the feature.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().at(1).toInt(), feature);
    QVERIFY(!asked);
}

void TestMedia::consoleLines_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<QString>("status");

    QTest::newRow("plain line") << "video: true" << false << "";
    // The escape ends after 01 because M is no hexadecimal digit, so the marker is the control
    // character followed by "MEDIA:".
    QTest::newRow("report") << "\x01MEDIA:{\"frame\":\"f1\",\"video\":true,\"audio\":false}" << true
                            << "Video access : True - Audio access : False";
    QTest::newRow("report, audio") << "\x01MEDIA:{\"frame\":\"f1\",\"video\":false,\"audio\":true}" << true
                                   << "Video access : False - Audio access : True";
    // The marker counts only at the start of a message; elsewhere the line is ordinary output and
    // sets no status.
    QTest::newRow("marker in the middle")
        << "x \x01MEDIA:{\"frame\":\"f1\",\"video\":true,\"audio\":true}" << false << "";
    // From here on the marker is right but the content is not a full report. Such lines must be
    // left to the caller and must not change the status.
    QTest::newRow("not JSON") << "\x01MEDIA:video" << false << "";
    QTest::newRow("no audio") << "\x01MEDIA:{\"frame\":\"f1\",\"video\":true}" << false << "";
    QTest::newRow("no frame") << "\x01MEDIA:{\"video\":true,\"audio\":true}" << false << "";
    // A flag must be a JSON boolean; the string "true" is not converted.
    QTest::newRow("text for a flag") << "\x01MEDIA:{\"frame\":\"f1\",\"video\":\"true\",\"audio\":false}" << false
                                     << "";
}

void TestMedia::consoleLines()
{
    QFETCH(QString, message);
    QFETCH(bool, consumed);
    QFETCH(QString, status);

    QStringList statuses;
    // Works without a window or an attached page, as messages are handed in directly. The status
    // is compared right after the call, so it has to be reported before consoleMessage returns.
    prompts::MediaPrompts prompts(
        nullptr, [&](const QString &text) { statuses.append(text); }, nullptr);
    QCOMPARE(prompts.consoleMessage(message), consumed);
    // Joining makes a surplus status visible as "a|b", while an empty list gives the empty text
    // that the unconsumed rows expect.
    QCOMPARE(statuses.join(QLatin1Char('|')), status);
}

int main(int argc, char *argv[])
{
    // Chromium's fake camera and microphone; the permission question stays the program's.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Added to flags the caller may have set, hence the leading space, which trimmed() removes
    // when there were none. The variable must be set before the engine starts, as it is read then.
    flags += " --use-fake-device-for-media-stream";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    std::vector<char *> args = browser::Runtime::prepareProcess(argc, argv);
    // Leaves out the vector's last element, as argc does not count the null that ends argv.
    // QApplication keeps a reference to this count and removes the options it handles, so both it
    // and args must outlive app, and qExec sees only what remains.
    int qtArgc = int(args.size()) - 1;
    // Has an effect only when set before the application object is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(qtArgc, args.data());
    // Declared after app so that it is destroyed first, taking the profile with it while the
    // application still exists.
    TestMedia test;
    return QTest::qExec(&test, qtArgc, args.data());
}

#include "tst_media.moc"
