// The page tools on a real page: clipboard copies read back from the X server's clipboard, the server
// headers of the main frame, the navigation entries, the zoom ladder and its status text, the files the
// tools write (PDF, bitmap, preferences), print preview, the find window, cache, storage and audio.
#include "ToolsTestSupport.h"
#include "WebEngineTest.h"
#include "browser/Browser.h"
#include "browser/DevToolsChannel.h"
#include "browser/RequestInterceptor.h"
#include "tools/BrowserTools.h"
#include "tools/ToolMenu.h"
#include "tools/devtools/DevToolsResults.h"
#include "tools/files/PreferencesExport.h"
#include "tools/network/BrowsingData.h"
#include "tools/network/CookieFlush.h"
#include "tools/page/ColorScheme.h"
#include "tools/page/FindWindow.h"
#include "tools/page/HeaderCapture.h"
#include "tools/page/PageCapture.h"
#include "tools/page/PageFind.h"
#include "tools/page/PageInspect.h"
#include "tools/page/PageZoom.h"
#include "tools/page/TextViewer.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineFindTextResult>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Polls the top-level widgets while the event loop runs, so a dialog that opens a little later is
// still found. Hidden widgets are skipped, because a closed dialog object may live on. With
// several visible ones the last in the list is returned, and null when the time runs out. A time
// of 0 asks for what is on screen now, which is how a test shows that no further box came.
template <typename T> T *waitForTopLevel(int ms = 15000)
{
    T *found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *t = qobject_cast<T *>(w); t && t->isVisible()) found = t;
            return found != nullptr;
        },
        ms);
    return found;
}

// Closes the next box and returns its text.
QString answerBox()
{
    // Each call answers one box and then waits until it is hidden or deleted; otherwise the next
    // call could find the same box again and read an old text. The box needs an Ok button, as that
    // is the button clicked.
    QMessageBox *box = waitForTopLevel<QMessageBox>();
    // A text that no caller expects, so a missing box fails the caller's comparison with a
    // readable message.
    if (!box) return u"<no box>"_s;
    const QString text = box->text();
    // The box may delete itself once it is closed. Its text is copied before the click, and
    // afterwards only this guarded pointer is looked at.
    const QPointer<QMessageBox> guard(box);
    box->button(QMessageBox::Ok)->click();
    (void)QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }, 5000);
    return text;
}

// Answers the replace question of a save dialog with Yes, from the event loop.
void answerReplaceLater()
{
    // The file dialog asks about an existing file from inside its accept(), in a nested event
    // loop, so no line after accept() could answer. The timer has to run before that call and
    // ticks on inside the nested loop.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        // The question lies modal above the file dialog, so it is the active modal widget. A box
        // without a Yes button is left alone and the timer goes on looking.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            if (QAbstractButton *b = box->button(QMessageBox::Yes)) {
                // Deletion is posted before the click, because the click ends the question and
                // with it the nested loop this lambda was called from.
                timer->deleteLater();
                b->click();
            }
    });
    timer->start(100);
    // If no question ever comes, the timer goes after 15 seconds and cannot answer a later test's
    // box. As the timer is also the context object, this shot lapses when the timer is deleted
    // earlier.
    QTimer::singleShot(15000, timer, &QObject::deleteLater);
}

// Answers the save dialog with file; the name filter and default suffix it showed come back.
bool saveAs(const QString &file, QString *filter = nullptr, QString *suffix = nullptr, bool replace = false)
{
    // Returns false when no file dialog shows up in time. Filter and suffix are read before the
    // dialog is accepted, since it may be gone afterwards. With replace set, the file must already
    // exist, otherwise there is no question to answer.
    QFileDialog *dialog = waitForTopLevel<QFileDialog>();
    if (!dialog) return false;
    if (filter) *filter = dialog->nameFilters().join(u';');
    if (suffix) *suffix = dialog->defaultSuffix();
    if (replace) answerReplaceLater();
    dialog->selectFile(file);
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs, with its checks for the suffix and for an existing file.
    static_cast<QDialog *>(dialog)->accept();
    return true;
}

// "host name" of every cookie in the database, newest first, read by python3's sqlite3.
QStringList cookiesOnDisk(const QString &database)
{
    // The database path is passed as an argument and reaches the script as sys.argv[1]. Opening
    // with mode=ro makes sure that the reader neither creates nor changes the file it is checking.
    QProcess python;
    python.start(u"/usr/bin/python3"_s,
                 {u"-c"_s,
                  u"import sqlite3, sys\n"
                  "c = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)\n"
                  "for host, name in c.execute('select host_key, name from cookies order by creation_utc desc'):\n"
                  "  print(host, name)\n"_s,
                  database});
    // A start that fails, a time-out or an error in the script gives one entry that matches no
    // cookie, so the caller's comparison fails and shows the reason.
    if (!python.waitForFinished(10000) || python.exitCode() != 0) return {u"<python failed>"_s};
    // The last line break would otherwise add an empty entry: two printed lines give exactly two
    // entries.
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The header test relies on two things here: the width of 4, which the page reads back as
// naturalWidth, and the same bytes on each call, as their number is compared with Content-Length.
QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// All tests share one window, browser, profile and tool set, built in initTestCase(). Qt Test runs
// the slots in the order of their declaration, so what a test changes (zoom, colour scheme,
// cookies) is there for the next one unless it is put back. cleanup() runs after each data row and
// closes leftover dialogs. Menu items are started through trigger(), and their effect is read from
// the page, the clipboard, a file or m_status.
class TestPageTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void clipboardCopies_data();
    void clipboardCopies();
    void headersOfTheLatestMainFrameResource();
    void navigationEntries_data();
    void navigationEntries();
    void headerLines_data();
    void headerLines();
    void zoomLadder_data();
    void zoomLadder();
    void zoomTextUnderTurkishLocale();
    void pdfReplacesOnlyWhole();
    void snapshotHasTheViewsSize();
    void preferencesFile();
    void printPreview_data();
    void printPreview();
    void findWindow();
    void flushCookiesWritesTheDatabase();
    void flushWithoutCookiesOnDisk();
    // After the cookie tests: the engine takes a while to let an origin set cookies again once its
    // storage was cleared.
    void devToolsMethods_data();
    void devToolsMethods();
    void toggleAudio();

private:
    QWebEnginePage *page() const { return m_browser->mainPage(); }
    tools::PageInspect *inspect() const { return m_tools->inspect(); }
    // Starts a tool the way the menu does. A failed check in here leaves only this helper; the
    // calling test is marked as failed but runs on.
    void trigger(const QString &item);
    void waitForClipboardChange();

    TestPageServer m_server;
    QTemporaryDir m_dir;
    // A child of the test object, so it lives until after cleanupTestCase() has deleted the pages
    // that use it.
    QWebEngineProfile *m_profile = nullptr;
    browser::RequestInterceptor *m_interceptor = nullptr;
    browser::DevToolsChannel *m_channel = nullptr;
    QMainWindow *m_window = nullptr;
    browser::Browser *m_browser = nullptr;
    tools::BrowserTools *m_tools = nullptr;
    // Every status text the tools hand to their host, in order. The zoom tests clear it first and
    // then compare the whole list, so an extra or a missing text is noticed.
    QStringList m_status;
    QStringList m_flushed; // cookies already flushed, newest first
};

void TestPageTools::initTestCase()
{
    // The zoom texts are written with the default locale's decimal sign. Without a fixed locale,
    // the expected "66.6666666666667" would depend on the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The order of the two frames is the order in which their names and ids are expected on the
    // clipboard. Both come from the same server as the page, so the page's script may look into
    // them.
    m_server.pages["/"] = "<html><body><p>main text</p>"
                          "<iframe name=\"first\" src=\"/first\"></iframe>"
                          "<iframe name=\"second\" src=\"/second\"></iframe></body></html>";
    m_server.pages["/first"] = "<html><body><p>first frame text</p></body></html>";
    m_server.pages["/second"] = "<html><body><p>second frame text</p></body></html>";
    // The word stands here exactly twice; findWindow() counts its matches and steps between them.
    m_server.pages["/other"] = "<html><body><p>needle and needle</p></body></html>";
    // The image is requested 200 ms after the load event, so it is the last resource of the main
    // frame and comes after the document itself. That tells a capture of the latest resource from
    // one that kept the document's headers.
    m_server.pages["/image"] = "<html><body><p>late image</p><script>addEventListener('load', () => setTimeout(() => {"
                               "const img = new Image(); img.id = 'late'; img.src = '/late.png';"
                               "document.body.appendChild(img); }, 200));</script></body></html>";
    TestPageServer::Reply png;
    png.body = pngBytes();
    png.contentType = "image/png";
    m_server.replies["/late.png"] = png;
    // The name makes this a profile that keeps its data on disk, which the cookie database needs.
    // The preferences file is expected to show the same name.
    m_profile = new QWebEngineProfile(u"pagetools"_s, this);
    // Both folders lie in the temporary directory, so each run starts without cookies and cache
    // from the one before.
    m_profile->setPersistentStoragePath(m_dir.filePath(u"profile"_s));
    m_profile->setCachePath(m_dir.filePath(u"cache"_s));
    m_interceptor = new browser::RequestInterceptor(this);
    m_profile->setUrlRequestInterceptor(m_interceptor);
    m_channel = new browser::DevToolsChannel(m_profile, this);
    const ToolsTestWindow shell = makeToolsTestWindow();
    m_window = shell.window;
    m_browser = new browser::Browser(m_profile, this);
    tools::Host parts = shell.toolsHost(m_browser, m_channel, m_profile);
    // The preferences test finds this answer again as "downloadsAllowed".
    parts.downloadsAllowed = [] { return true; };
    parts.toggleDownloads = [] {};
    parts.interceptor = m_interceptor;
    parts.statusText = [this](const QString &text) { m_status << text; };
    m_tools = new tools::BrowserTools(parts, this);
    QVERIFY(shell.open(m_browser, m_tools, m_server.url("/")));
}

void TestPageTools::cleanup()
{
    // A failed check may leave a dialog behind; the next test starts without it.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != m_window && w->isVisible() && (qobject_cast<QDialog *>(w) || qobject_cast<QMessageBox *>(w)))
            w->close();
    // The interceptor is shared, so a header set by one test would travel with the requests of the
    // next. Resetting it here also works when a failed check left the test early.
    m_interceptor->setExtraHeader("X-Velmora-Test", {});
}

void TestPageTools::cleanupTestCase()
{
    delete m_window; // the view goes with it; the browser's pages after it
    delete m_browser;
    delete m_channel;
}

void TestPageTools::trigger(const QString &item)
{
    // The item is looked up by its object name. A disabled action would ignore trigger() silently,
    // so the check names the item at once and spares a time-out further on.
    QAction *action = m_tools->toolMenu()->menu()->findChild<QAction *>(item);
    QVERIFY2(action && action->isEnabled(), qPrintable(item));
    action->trigger();
}

void TestPageTools::clipboardCopies_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("frameName"); // for "text": typed into the box; null: the box is cancelled
    QTest::addColumn<QString>("expected");  // for "ids": filled in from the page's frame tree
    QTest::newRow("html") << u"html"_s << QString() << u"<p>main text</p>"_s;
    QTest::newRow("named frame") << u"text"_s << u"second"_s << u"second frame text"_s;
    QTest::newRow("other named frame") << u"text"_s << u"first"_s << u"first frame text"_s;
    QTest::newRow("unknown name") << u"text"_s << u"nosuchframe"_s << u"main text"_s;
    // Empty but not null, which is the difference the test goes by: this row accepts the box with
    // an empty text, while the next one, with a null string, cancels it. Both end with the main
    // frame's text.
    QTest::newRow("blank name") << u"text"_s << u""_s << u"main text"_s;
    QTest::newRow("cancelled box") << u"text"_s << QString() << u"main text"_s;
    // The main frame comes first and has no name, so the list begins with an empty line: "" +
    // CRLF, "first" + CRLF, "second" + CRLF.
    QTest::newRow("frame names") << u"names"_s << QString() << u"\r\nfirst\r\nsecond\r\n"_s;
    QTest::newRow("frame ids") << u"ids"_s << QString() << QString();
}

void TestPageTools::clipboardCopies()
{
    QFETCH(QString, what);
    QFETCH(QString, frameName);
    QFETCH(QString, expected);
    QVERIFY(loadSucceeds(page(), m_server.url("/")));
    // Waits until both frames have finished their own documents, as their texts and names are read
    // below.
    QTRY_COMPARE(
        evaluate(page(), u"Array.from({length: frames.length}, (_, i) => frames[i].document.readyState).join()"_s)
            .toString(),
        u"complete,complete"_s);
    QClipboard *clipboard = QGuiApplication::clipboard();
    // A known text goes in first, so a copy that does nothing cannot pass with the text of the row
    // before. The read is retried because the X server's clipboard changes hands asynchronously.
    clipboard->setText(u"before"_s);
    QTRY_COMPARE(clipboard->text(), u"before"_s);
    if (what == u"html"_s) {
        inspect()->copyHtml();
        QTRY_VERIFY(clipboard->text() != u"before"_s);
        // The engine writes out the page's HTML itself, so only the beginning and two pieces are
        // compared, not the whole text.
        QVERIFY2(clipboard->text().startsWith(u"<html>"_s) && clipboard->text().contains(expected),
                 qPrintable(clipboard->text()));
        QVERIFY(clipboard->text().contains(u"<iframe name=\"second\""_s));
        return;
    }
    if (what == u"text"_s) {
        // The question must not block: this call has to return before the box can be found and
        // answered on the next lines.
        inspect()->askFrameAndCopyText();
        auto *box = waitForTopLevel<QInputDialog>();
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), u"Frame name"_s);
        QCOMPARE(box->labelText(), u"Type the frame name or leave it blank to select the main frame :"_s);
        QCOMPARE(box->textValue(), QString());
        if (frameName.isNull()) {
            box->reject();
        } else {
            box->setTextValue(frameName);
            box->accept();
        }
    } else if (what == u"names"_s) {
        inspect()->copyFrameNames();
    } else {
        // The expected ids are asked of the engine itself, as they differ from run to run. Without
        // an answer in 10 seconds the tree is empty, and expected becomes a single CRLF, which the
        // count of 3 below rejects.
        const QJsonObject tree = [&] {
            std::optional<QJsonObject> r;
            m_channel->execute(page(), u"Page.getFrameTree"_s, {}, this,
                               [&](const browser::DevToolsReply &reply) { r = reply.result; });
            (void)QTest::qWaitFor([&] { return r.has_value(); }, 10000);
            return r.value_or(QJsonObject()).value(u"frameTree"_s).toObject();
        }();
        // The main frame's id first, then one line for each child frame: with two frames that
        // makes three ids, each ended by CRLF.
        expected = tree.value(u"frame"_s).toObject().value(u"id"_s).toString() + u"\r\n"_s;
        for (const QJsonValue child : tree.value(u"childFrames"_s).toArray())
            expected += child.toObject().value(u"frame"_s).toObject().value(u"id"_s).toString() + u"\r\n"_s;
        QCOMPARE(expected.count(u"\r\n"_s), 3);
        // The count alone would also pass with an empty id for the main frame.
        QVERIFY(!expected.startsWith(u"\r\n"_s));
        inspect()->copyFrameIds();
    }
    QTRY_COMPARE(clipboard->text(), expected);
}

void TestPageTools::headersOfTheLatestMainFrameResource()
{
    m_interceptor->setExtraHeader("X-Velmora-Test", "custom-value");
    // Headers are recorded only while the capture runs, so it has to be running before the page is
    // loaded.
    QTRY_VERIFY(inspect()->headerCapture()->isCapturing());
    QVERIFY(loadSucceeds(page(), m_server.url("/image")));
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(page(), u"!!document.getElementById('late') && "
                                              "document.getElementById('late').naturalWidth === 4"_s)
                                 .toBool(),
                             10000);
    // The last response's headers follow the image's answer.
    QTRY_VERIFY(inspect()->headerCapture()->responseHeaders().contains(u"Content-Type=image/png"_s));
    inspect()->showHeaders();
    tools::TextViewer *viewer = inspect()->viewer();
    QTRY_VERIFY(viewer->isVisible());
    QCOMPARE(viewer->windowTitle(), u"Simple text viewer"_s);
    QCOMPARE(viewer->size(), QSize(694, 572));
    QVERIFY(viewer->isModal());
    // The expected list is put together from the same capture that the viewer shows: a heading
    // between two rules of 26 hyphens, the request's lines, an empty line, then the same for the
    // response.
    const QStringList lines = viewer->lines();
    const QString hyphens(26, u'-');
    const QStringList request = inspect()->headerCapture()->requestHeaders();
    const QStringList response = inspect()->headerCapture()->responseHeaders();
    QCOMPARE(lines, QStringList({hyphens, u"Request headers : "_s, hyphens}) + request +
                        QStringList({QString(), hyphens, u"Response headers : "_s, hyphens}) + response);
    QVERIFY2(request.contains(u"X-Velmora-Test=custom-value"_s), qPrintable(request.join(u'|')));
    // An Accept value that begins with an image type belongs to the image's request; the
    // document's own request would ask for HTML first.
    QVERIFY2(std::any_of(request.cbegin(), request.cend(),
                         [](const QString &l) { return l.startsWith(u"Accept=image/"_s); }),
             qPrintable(request.join(u'|')));
    // The response as the server sent it, in its order.
    QCOMPARE(response, (QStringList{u"Content-Type=image/png"_s, u"Cache-Control=no-store"_s, u"Connection=close"_s,
                                    u"Content-Length="_s + QString::number(pngBytes().size())}));
    viewer->close();
}

void TestPageTools::navigationEntries_data()
{
    QTest::addColumn<QByteArrayList>("visits"); // after the history is cleared on "/"
    QTest::addColumn<int>("back");
    QTest::newRow("a single entry") << QByteArrayList{} << 0;
    // Three entries, "/", "/other" and "/first". One step back makes "/other" the current one and
    // "/first" a forward entry, which the list must still show.
    QTest::newRow("back and forward entries") << QByteArrayList{"/other", "/first"} << 1;
}

void TestPageTools::navigationEntries()
{
    QFETCH(QByteArrayList, visits);
    QFETCH(int, back);
    QVERIFY(loadSucceeds(page(), m_server.url("/")));
    // Clearing keeps the current entry, so the history starts again with "/" alone, whatever the
    // earlier tests visited.
    page()->history()->clear();
    QTRY_COMPARE(page()->history()->count(), 1);
    QStringList expected{m_server.url("/").toString()};
    for (const QByteArray &path : visits) {
        QVERIFY(loadSucceeds(page(), m_server.url(path)));
        expected << m_server.url(path).toString();
    }
    for (int i = 0; i < back; ++i) {
        // The spy is made before the step back, so a quick loadFinished cannot be missed.
        QSignalSpy loaded(page(), &QWebEnginePage::loadFinished);
        page()->triggerAction(QWebEnginePage::Back);
        QVERIFY(loaded.wait(20000));
    }
    inspect()->showNavigationEntries();
    QTRY_VERIFY(inspect()->viewer()->isVisible());
    // Every entry in the order of visiting, the forward ones too.
    QCOMPARE(inspect()->viewer()->lines(), expected);
    inspect()->viewer()->close();
}

void TestPageTools::headerLines_data()
{
    QTest::addColumn<QString>("text"); // a raw block, or (starting with "{") a protocol header object
    QTest::addColumn<QStringList>("lines");
    // The status line gives no entry. Only the first colon separates name and value, so the
    // address with a port stays whole, and a header without a value ends in "=".
    QTest::newRow("raw, in its order") << u"HTTP/1.1 302 Found\r\nServer: test\r\nLocation: http://a:81/x\r\n"
                                          "Set-Cookie: a=1\r\nSet-Cookie: b=2\r\nX-Empty:\r\n\r\n"_s
                                       << QStringList{u"Server=test"_s, u"Location=http://a:81/x"_s,
                                                      u"Set-Cookie=a=1"_s, u"Set-Cookie=b=2"_s, u"X-Empty="_s};
    // A JSON object keeps its keys sorted, so Accept comes before Set-Cookie although the text has
    // them the other way round. The line break inside one value separates repeated headers.
    QTest::newRow("object, repeated values on their own lines")
        << uR"({"Set-Cookie": "a=1\nb=2", "Accept": "*/*"})"_s
        << QStringList{u"Accept=*/*"_s, u"Set-Cookie=a=1"_s, u"Set-Cookie=b=2"_s};
    QTest::newRow("nothing") << u""_s << QStringList{};
}

void TestPageTools::headerLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    if (text.startsWith(u'{'))
        QCOMPARE(tools::HeaderCapture::linesOf(QJsonDocument::fromJson(text.toUtf8()).object()), lines);
    else
        QCOMPARE(tools::HeaderCapture::linesOfText(text), lines);
}

void TestPageTools::zoomLadder_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("shown");
    // At the top step the factor stays at 500, but the status text is shown once more; hence the
    // last value stands twice. The row down to 25 does the same at the bottom.
    QTest::newRow("up to 500 and one more")
        << 1.0 << u"zoomInItem"_s << QStringList{u"110"_s, u"125"_s, u"150"_s, u"175"_s, u"200"_s,
                                                 u"250"_s, u"300"_s, u"400"_s, u"500"_s, u"500"_s};
    // The uneven steps are two thirds and one third, written with 15 significant digits.
    QTest::newRow("down to 25 and one more")
        << 1.0 << u"zoomOutItem"_s
        << QStringList{u"90"_s, u"80"_s, u"75"_s, u"66.6666666666667"_s, u"50"_s, u"33.3333333333333"_s,
                       u"25"_s, u"25"_s};
    // A factor of 0.85 lies between the steps 80 and 90. Going up takes the next step above it,
    // going down the next below, without rounding to a step first.
    QTest::newRow("up from between two steps") << 0.85 << u"zoomInItem"_s << QStringList{u"90"_s};
    QTest::newRow("down from between two steps") << 0.85 << u"zoomOutItem"_s << QStringList{u"80"_s};
    QTest::newRow("up from just above a step") << 1.3 << u"zoomInItem"_s << QStringList{u"150"_s};
    QTest::newRow("reset") << 2.5 << u"resetZoomItem"_s << QStringList{u"100"_s};
}

void TestPageTools::zoomLadder()
{
    QFETCH(double, start);
    QFETCH(QString, item);
    QFETCH(QStringList, shown);
    page()->setZoomFactor(start);
    QTRY_COMPARE(page()->zoomFactor(), start);
    // Cleared after the starting factor is set, so the list holds only what the triggers below
    // produce.
    m_status.clear();
    QStringList expected;
    for (const QString &percent : shown) {
        trigger(item);
        expected << u"Zoom : "_s + percent + u'%';
    }
    QCOMPARE(m_status, expected);
    // QCOMPARE on doubles allows for rounding, so 0.9 * 100 counts as 90.
    QCOMPARE(page()->zoomFactor() * 100, shown.last().toDouble());
    page()->setZoomFactor(1.0);
}

void TestPageTools::zoomTextUnderTurkishLocale()
{
    // Turkish writes a decimal comma. The steps from 50 go down to a third, back to 50 and up to
    // two thirds, so two of the three texts have a fraction.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    page()->setZoomFactor(0.5);
    m_status.clear();
    trigger(u"zoomOutItem"_s);
    trigger(u"zoomInItem"_s);
    trigger(u"zoomInItem"_s);
    // Put back before the comparison, because a failed QCOMPARE leaves the function and later
    // tests expect the English format.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(m_status, (QStringList{u"Zoom : 33,3333333333333%"_s, u"Zoom : 50%"_s, u"Zoom : 66,6666666666667%"_s}));
    // In binary, 1.1 * 100 comes out a little above 110. The text must not show that remainder.
    QCOMPARE(tools::PageZoom::statusText(1.1, QLocale(QLocale::Turkish, QLocale::Turkey)), u"Zoom : 110%"_s);
    page()->setZoomFactor(1.0);
}

void TestPageTools::pdfReplacesOnlyWhole()
{
    QVERIFY(loadSucceeds(page(), m_server.url("/other")));
    // A folder of its own, so the listing at the end shows only what the PDF tool left there.
    const QString folder = m_dir.filePath(u"pdf"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + u"/page.pdf"_s;
    // The first round writes a new file. The second finds it in place, so the dialog asks and the
    // old file is replaced. The result has to be the same both times.
    for (bool existing : {false, true}) {
        trigger(u"printToPdfItem"_s);
        QString filter, suffix;
        QVERIFY(saveAs(file, &filter, &suffix, existing));
        QCOMPARE(filter, u"PDF files (*.pdf *.PDF)"_s);
        QCOMPARE(suffix, u"pdf"_s);
        QCOMPARE(answerBox(), u"The PDF file was generated successfully"_s);
        QFile pdf(file);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(4) == "%PDF");
        // Nothing of the engine's own file is left beside it.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"page.pdf"_s});
    }
}

void TestPageTools::snapshotHasTheViewsSize()
{
    QVERIFY(loadSucceeds(page(), m_server.url("/other")));
    // Given without an ending; the dialog's default suffix turns it into snapshot.bmp.
    const QString file = m_dir.filePath(u"snapshot"_s);
    m_tools->capture()->takeSnapshot();
    QString filter, suffix;
    QVERIFY(saveAs(file, &filter, &suffix));
    QCOMPARE(filter, u"Bitmap files (*.bmp *.BMP)"_s);
    QCOMPARE(suffix, u"bmp"_s);
    QTRY_VERIFY(QFile::exists(file + u".bmp"_s));
    QFile bmp(file + u".bmp"_s);
    QVERIFY(bmp.open(QIODevice::ReadOnly));
    QCOMPARE(bmp.read(2), QByteArray("BM"));
    bmp.close();
    const QImage image(file + u".bmp"_s, "BMP");
    QWidget *view = m_browser->view();
    // The picture is taken in device pixels: a view of 400 by 300 at a ratio of 2 gives 800 by
    // 600.
    QCOMPARE(image.size(), view->size() * view->devicePixelRatio());
    // The page itself, not an empty surface.
    QCOMPARE(image.pixelColor(image.width() - 5, image.height() - 5), QColor(Qt::white));
    // No box either way: the next box to come is a later method's.
    m_tools->results()->execute(u"Page.bringToFront"_s);
    // The first box found must be the one of this later method. Had the snapshot shown a box, its
    // text would turn up here or the box would remain for the next check.
    QCOMPARE(answerBox(), u"DevTools method executed successfully!"_s);
    QVERIFY(!waitForTopLevel<QMessageBox>(0));
}

void TestPageTools::preferencesFile()
{
    // Header, colour scheme and zoom are moved away from their defaults, so the file has to show
    // the current state; a default written by mistake would be noticed.
    m_interceptor->setExtraHeader("X-Velmora-Test", "custom-value");
    m_tools->colorScheme()->setMode(tools::ColorScheme::Mode::Dark);
    page()->setZoomFactor(1.25);
    // The description includes a password on purpose. The file may carry type and user name but
    // not the password, which is checked in the raw text and again in the parsed object.
    m_tools->preferencesExport()->setPreferencesDescription([] {
        return QJsonObject{{u"type"_s, u"Fixed servers"_s}, {u"username"_s, u"agent"_s}, {u"password"_s, u"s3cret"_s}};
    });
    const QString file = m_dir.filePath(u"prefs.txt"_s);
    m_tools->preferencesExport()->savePreferences();
    QString filter, suffix;
    QVERIFY(saveAs(file, &filter, &suffix));
    QCOMPARE(filter, u"Text files (*.txt *.TXT)"_s);
    QCOMPARE(suffix, u"txt"_s);
    QCOMPARE(answerBox(), u"The preferences file was generated successfully"_s);
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    QVERIFY(!text.contains("s3cret"));
    QVERIFY(text.contains("\n    \"")); // pretty-printed
    // A file that is not valid JSON gives an empty object here, and the comparisons below then
    // fail.
    const QJsonObject json = QJsonDocument::fromJson(text).object();
    const QJsonObject profile = json.value(u"profile"_s).toObject();
    QCOMPARE(profile.value(u"name"_s).toString(), u"pagetools"_s);
    QCOMPARE(profile.value(u"persistentStoragePath"_s).toString(), m_profile->persistentStoragePath());
    QCOMPARE(profile.value(u"httpUserAgent"_s).toString(), m_profile->httpUserAgent());
    const QJsonObject settings = json.value(u"settings"_s).toObject();
    QCOMPARE(settings.size(), 33); // every attribute and the text encoding
    QCOMPARE(settings.value(u"JavascriptEnabled"_s), QJsonValue(true));
    QCOMPARE(json.value(u"customHeaders"_s).toArray(),
             (QJsonArray{QJsonObject{{u"name"_s, u"X-Velmora-Test"_s}, {u"value"_s, u"custom-value"_s}}}));
    QCOMPARE(json.value(u"proxy"_s).toObject().value(u"preferences"_s).toObject(),
             (QJsonObject{{u"type"_s, u"Fixed servers"_s}, {u"username"_s, u"agent"_s}}));
    QCOMPARE(json.value(u"zoomFactor"_s).toDouble(), 1.25);
    QCOMPARE(json.value(u"colorScheme"_s).toString(), u"Dark"_s);
    QCOMPARE(json.value(u"downloadsAllowed"_s), QJsonValue(true));
    QCOMPARE(json.value(u"audioMuted"_s), QJsonValue(false));
    // Mode and zoom belong to the shared browser, so both are put back for the tests that follow.
    m_tools->colorScheme()->setMode(tools::ColorScheme::Mode::System);
    page()->setZoomFactor(1.0);
}

void TestPageTools::printPreview_data()
{
    QTest::addColumn<bool>("fromPage");
    QTest::newRow("tool menu") << false;
    QTest::newRow("window.print()") << true;
}

void TestPageTools::printPreview()
{
    QFETCH(bool, fromPage);
    QVERIFY(loadSucceeds(page(), m_server.url("/other")));
    // Both ways must end in the same preview: the page's own call and the tool menu's item.
    if (fromPage)
        page()->runJavaScript(u"window.print()"_s);
    else
        trigger(u"printItem"_s);
    auto *preview = waitForTopLevel<QPrintPreviewDialog>();
    QVERIFY(preview);
    auto *pages = preview->findChild<QPrintPreviewWidget *>();
    QVERIFY(pages);
    // The engine's rendering of the page is in the preview.
    QTRY_VERIFY_WITH_TIMEOUT(pages->pageCount() >= 1, 20000);
    // The dialog deletes itself after it is closed, and the test waits for that. After reject()
    // only the guarded pointer may be used.
    const QPointer<QPrintPreviewDialog> guard(preview);
    preview->reject();
    QTRY_VERIFY(guard.isNull());
}

void TestPageTools::findWindow()
{
    QVERIFY(loadSucceeds(page(), m_server.url("/other")));
    trigger(u"findTextItem"_s);
    // The same window object serves both showings: closing hides it, so the pointers taken here
    // stay valid to the end of the test.
    tools::FindWindow *find = m_tools->find()->findWindow();
    QTRY_VERIFY(find->isVisible());
    QCOMPARE(find->windowTitle(), u"Find Text"_s);
    QCOMPARE(find->size(), QSize(554, 33));
    QVERIFY(find->windowFlags().testFlag(Qt::Tool));
    QLineEdit *edit = find->edit();
    QCOMPARE(edit->width(), 492);
    QCOMPARE(find->previousButton()->size(), QSize(23, 23));
    QCOMPARE(find->nextButton()->arrowType(), Qt::RightArrow);
    QCOMPARE(find->previousButton()->arrowType(), Qt::LeftArrow);
    // First showing: an empty box and both buttons usable; then they follow the text.
    QCOMPARE(edit->text(), QString());
    QVERIFY(find->previousButton()->isEnabled() && find->nextButton()->isEnabled());
    const struct {
        QString text;
        bool enabled;
    } steps[] = {{u"n"_s, true}, {QString(), false}, {u"needle"_s, true}};
    for (const auto &step : steps) {
        edit->setText(step.text);
        QCOMPARE(find->previousButton()->isEnabled(), step.enabled);
        QCOMPARE(find->nextButton()->isEnabled(), step.enabled);
    }
    QSignalSpy found(page(), &QWebEnginePage::findTextFinished);
    // With two matches, next goes to 1 and then 2, and previous goes back to 1.
    const struct {
        QToolButton *button;
        int active;
    } clicks[] = {{find->nextButton(), 1}, {find->nextButton(), 2}, {find->previousButton(), 1}};
    for (const auto &click : clicks) {
        // Cleared before each click, so first() is the result of this click and not of an earlier
        // one.
        found.clear();
        click.button->click();
        QTRY_COMPARE(found.size(), 1);
        const auto result = found.first().first().value<QWebEngineFindTextResult>();
        QCOMPARE(result.numberOfMatches(), 2);
        QCOMPARE(result.activeMatch(), click.active);
    }
    // Closing ends the search; the next showing starts empty, and the buttons follow the emptied box.
    found.clear();
    find->close();
    QTRY_COMPARE(found.size(), 1);
    QCOMPARE(found.first().first().value<QWebEngineFindTextResult>().numberOfMatches(), 0);
    trigger(u"findTextItem"_s);
    QTRY_VERIFY(find->isVisible());
    QCOMPARE(edit->text(), QString());
    QVERIFY(!find->previousButton()->isEnabled() && !find->nextButton()->isEnabled());
    // Counts the visible find windows: showing it a second time must not have made another one.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(windows.cbegin(), windows.cend(),
                           [](QWidget *w) { return qobject_cast<tools::FindWindow *>(w) && w->isVisible(); }),
             1);
    find->close();
}

void TestPageTools::devToolsMethods_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("clear cache") << u"clearCacheItem"_s;
    QTest::newRow("clear storage of the address") << u"clearStorageItem"_s;
}

void TestPageTools::devToolsMethods()
{
    QFETCH(QString, item);
    QVERIFY(loadSucceeds(page(), m_server.url("/other")));
    // A stored value tells the two items apart: clearing the cache must leave it, clearing the
    // storage must remove it.
    evaluate(page(), u"localStorage.setItem('kept', 'yes'); 1"_s);
    trigger(item);
    QCOMPARE(answerBox(), u"DevTools method executed successfully!"_s);
    const bool storageCleared = item == u"clearStorageItem"_s;
    // A missing key reads as null, which String() turns into the text "null", so both rows can
    // compare strings.
    QTRY_COMPARE(evaluate(page(), u"String(localStorage.getItem('kept'))"_s).toString(),
                 storageCleared ? u"null"_s : u"yes"_s);
}

void TestPageTools::toggleAudio()
{
    // Compared with the state found at the start, so the test needs no fixed default, and the
    // second toggle puts it back.
    const bool muted = m_browser->audioMuted();
    trigger(u"toggleAudioItem"_s);
    QCOMPARE(m_browser->audioMuted(), !muted);
    trigger(u"toggleAudioItem"_s);
    QCOMPARE(m_browser->audioMuted(), muted);
}

void TestPageTools::flushCookiesWritesTheDatabase()
{
    QVERIFY(loadSucceeds(page(), m_server.url("/other")));
    const QString database = m_tools->browsingData()->cookieFlush()->databasePath();
    QCOMPARE(database, m_profile->persistentStoragePath() + u"/Cookies"_s);
    // Cookies set just before each flush; the engine alone would write them only 30 seconds later.
    for (const QString &name : {u"flushed_a"_s, u"flushed_b"_s}) {
        // Each round adds one cookie and flushes. The database then holds the new one ahead of the
        // earlier ones: first a, then b and a.
        evaluate(page(), u"document.cookie = '%1=yes; max-age=3600; path=/'; 1"_s.arg(name));
        // The page's own reading of its cookies may lag behind for a moment.
        QTRY_VERIFY(evaluate(page(), u"document.cookie"_s).toString().contains(name));
        trigger(u"flushCookiesItem"_s);
        QCOMPARE(answerBox(), u"The cookies were flushed successfully"_s);
        // Read by another process, as a user's tool would.
        QCOMPARE(cookiesOnDisk(database), (QStringList{u"127.0.0.1 "_s + name}) + m_flushed);
        // Added only after the comparison, so m_flushed is always the expected rest of the next
        // round.
        m_flushed.prepend(u"127.0.0.1 "_s + name);
    }
}

void TestPageTools::flushWithoutCookiesOnDisk()
{
    // A profile without a name keeps everything in memory, so there is no database to write.
    QWebEngineProfile memoryOnly;
    tools::CookieFlush flush(&memoryOnly);
    std::optional<bool> result;
    flush.flush([&](bool ok) { result = ok; });
    // The callback has to come even when nothing can be flushed, and it has to report false; a
    // caller that waits for it would otherwise hang.
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, false);
}

VELMORA_WEBENGINE_TEST_MAIN(TestPageTools)
#include "tst_page_tools.moc"
