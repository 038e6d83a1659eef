// The tool menu's diagnostics on a real page: the user-agent override, the accept-language list, host
// resolution, the runtime and memory boxes, the image download, the simulated typing, local files as file
// and data addresses, and the mouse position in the status bar.
#include "RecordingServer.h"
#include "ToolsTestSupport.h"
#include "WebEngineTest.h"
#include "browser/Browser.h"
#include "browser/DevToolsChannel.h"
#include "tools/BrowserTools.h"
#include "tools/ToolMenu.h"
#include "tools/devtools/DevToolsResults.h"
#include "tools/files/OpenFile.h"
#include "tools/info/ProgramInfo.h"
#include "tools/network/AcceptLanguage.h"
#include "tools/network/ImageDownload.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Polls the top-level widgets for up to 15 seconds while the event loop runs, so a window that
// opens later is still found. An empty name accepts any object name. The scan doesn't stop at a
// match, so with several the last in the list wins. Returns null on timeout, which callers must
// check; the widget still belongs to whoever opened it.
template <typename T> T *waitForVisible(const QString &name = {})
{
    T *found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *t = qobject_cast<T *>(w); t && t->isVisible() && (name.isEmpty() || t->objectName() == name))
                    found = t;
            return found != nullptr;
        },
        15000);
    return found;
}

// Looks once without running the event loop, so it suits a check that nothing is showing;
// waitForVisible would spend its whole timeout on that.
template <typename T> T *visibleNow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible()) return t;
    return nullptr;
}

// Closes the box and returns its text.
QString answerBox(QMessageBox::Icon *icon = nullptr)
{
    // The box may come only after an asynchronous answer, as with host resolution, hence the wait.
    auto *box = waitForVisible<QMessageBox>();
    // The placeholder makes the caller's text comparison fail with a readable message instead of
    // touching a null box.
    if (!box) return u"<no box>"_s;
    if (icon) *icon = box->icon();
    const QString text = box->text();
    // The click may delete the box, so its icon and text are read first. The guarded pointer turns
    // null on deletion, and the wait below accepts a box that is either deleted or merely hidden.
    const QPointer<QMessageBox> guard(box);
    box->button(QMessageBox::Ok)->click();
    (void)QTest::qWaitFor([&] { return guard.isNull() || !guard->isVisible(); }, 5000);
    return text;
}

// Encodes a one-colour 7 by 5 picture in the given format. imageDownload relies on this size and
// on the green value of 200 when it checks the saved file.
QByteArray image(const char *format)
{
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

} // namespace

// All tests share one server, profile and browser, set up in initTestCase. Qt Test runs the slots
// in the order declared here and feeds each test from the _data slot of the same name.
// userAgentOverride stays last because it leaves its override in force. Most tests pick a menu
// item with choose, answer the box or dialog it opens, then check the page or the requests the
// server recorded.
class TestDiagnostics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void acceptLanguage_data();
    void acceptLanguage();
    void resolveHost_data();
    void resolveHost();
    void runtimeAndMemoryBoxes();
    void typingReachesTheFocusedInput();
    void mousePosition();
    void fileUrl();
    void dataUrl_data();
    void dataUrl();
    void unreadableFileIsOnlyLogged();
    void imageDownload_data();
    void imageDownload();
    void userAgentOverride();

private:
    QWebEnginePage *page() const { return m_browser->mainPage(); }
    void choose(const char *item);
    // Answers the input box that choosing item opens; checks its caption, prompt and default text.
    QString answerInput(const char *item, const QString &title, const QString &label,
                        const std::optional<QString> &answer);
    QFileDialog *openDialog(const char *item);

    // Serves the entries in replies by path and records what arrives in requests. Tests clear
    // requests just before the step they examine, so that the first entry belongs to that step.
    RecordingServer m_server;
    // Holds the settings file and every file the tests write; it is removed along with the test
    // object.
    QTemporaryDir m_dir;
    QWebEngineProfile *m_profile = nullptr;
    browser::DevToolsChannel *m_channel = nullptr;
    QMainWindow *m_window = nullptr;
    browser::Browser *m_browser = nullptr;
    tools::BrowserTools *m_tools = nullptr;
    // Last text set for each panel number, filled by the setPanel callback; mousePosition reads
    // panels 2 and 3.
    QHash<int, QString> m_panels;
    // Answer given to the tools through the closing callback. mousePosition sets it and cleanup
    // resets it.
    bool m_closing = false;
};

void TestDiagnostics::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_server.replies["/input"].body =
        "<html><body><input id=\"field\" "
        "style=\"position:absolute;left:10px;top:10px;width:200px;height:30px\"></body></html>";
    // The profile is a child of the test object, so it outlives the browser and channel that
    // cleanupTestCase deletes.
    m_profile = new QWebEngineProfile(this);
    m_channel = new browser::DevToolsChannel(m_profile, this);
    const ToolsTestWindow shell = makeToolsTestWindow();
    m_window = shell.window;
    m_browser = new browser::Browser(m_profile, this);
    tools::Host parts = shell.toolsHost(m_browser, m_channel, m_profile);
    // Both callbacks capture this, so the tools see the current value of m_closing at each call
    // and not a copy taken here.
    parts.setPanel = [this](int panel, const QString &text) { m_panels[panel] = text; };
    parts.closing = [this] { return m_closing; };
    parts.settingsFile = m_dir.filePath(u"settings.dat"_s);
    m_tools = new tools::BrowserTools(parts, this);
    QVERIFY(shell.open(m_browser, m_tools, m_server.url("/")));
}

// Deletes these by hand because pages must be gone before their profile, which goes later with the
// test object. Deleting a child early also takes it off its parent's list, so it isn't deleted
// twice.
void TestDiagnostics::cleanupTestCase()
{
    delete m_window;
    delete m_browser;
    delete m_channel;
}

// Runs after each test function and each data row, failed ones included. A box left open by a
// failed check would otherwise be picked up by waitForVisible in the next test.
void TestDiagnostics::cleanup()
{
    closeOpenDialogs();
    m_closing = false;
}

// Finds the action by its object name, not its caption, and triggers it as a click would.
void TestDiagnostics::choose(const char *item)
{
    QAction *a = m_tools->toolMenu()->menu()->findChild<QAction *>(QString::fromLatin1(item));
    // A failure here returns from choose only. The caller carries on, so answerInput or openDialog
    // then waits out its timeout; the item name in the message shows which action was at fault.
    QVERIFY2(a && a->isEnabled(), item);
    a->trigger();
}

QString TestDiagnostics::answerInput(const char *item, const QString &title, const QString &label,
                                     const std::optional<QString> &answer)
{
    // The item must open its box without blocking, since the code that answers the box runs only
    // after choose returns.
    choose(item);
    auto *box = waitForVisible<QInputDialog>(u"inputBox"_s);
    if (!box) return u"<no input box>"_s;
    // QCOMPARE leaves through a plain return, which a function returning QString can't contain.
    // The lambda takes that return, so a wrong caption fails the test but the box is still
    // answered and closed.
    [&] {
        QCOMPARE(box->windowTitle(), title);
        QCOMPARE(box->labelText(), label);
    }();
    // Read before setTextValue overwrites it; callers compare this default text.
    const QString shown = box->textValue();
    // No value means cancel, while an empty string is a real answer and is accepted.
    if (answer) {
        box->setTextValue(*answer);
        box->accept();
    } else {
        box->reject();
    }
    return shown;
}

// Returns null when no dialog of that name appears in time, so callers verify the pointer first.
QFileDialog *TestDiagnostics::openDialog(const char *item)
{
    choose(item);
    return waitForVisible<QFileDialog>(u"openDialog"_s);
}

void TestDiagnostics::acceptLanguage_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::newRow("answered") << u"tr-TR"_s << std::optional<QString>(u"de-DE,de;q=0.9"_s);
    QTest::newRow("cancelled keeps the shown list") << u"fi-FI"_s << std::optional<QString>();
    QTest::newRow("cancelled with no list of its own") << u""_s << std::optional<QString>();
}

void TestDiagnostics::acceptLanguage()
{
    QFETCH(QString, before);
    QFETCH(std::optional<QString>, answer);
    m_profile->setHttpAcceptLanguage(before);
    // Taken before the box opens, because answering changes the list. With an empty profile list
    // the box is expected to offer the tool's own current list.
    const QString expectedDefault = before.isEmpty() ? m_tools->acceptLanguage()->current() : before;
    QVERIFY(!expectedDefault.isEmpty());
    const QString shown = answerInput("acceptLanguageItem", u"Language"_s, u"Accept language list"_s, answer);
    QCOMPARE(shown, expectedDefault);
    // Cancelling still applies the list that was shown: the fi-FI row expects fi-FI afterwards,
    // and the row with no list expects the tool's current one.
    const QString wanted = answer.value_or(expectedDefault);
    QTRY_COMPARE(m_profile->httpAcceptLanguage(), wanted);
    m_server.requests.clear();
    QVERIFY(load(page(), m_server.url("/language")));
    QVERIFY(!m_server.requests.isEmpty());
    // Only the first language is compared, so weights or further entries in the header don't
    // matter: "de-DE,de;q=0.9" is checked as "de-DE". The second argument prints the received
    // header on failure.
    QVERIFY2(
        m_server.requests.constFirst().headers.value("accept-language").startsWith(wanted.section(u',', 0, 0).toUtf8()),
        m_server.requests.constFirst().headers.value("accept-language").constData());
}

void TestDiagnostics::resolveHost_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("localhost") << u"localhost"_s << u"^Resolved IPs : (.*,)?(127\\.0\\.0\\.1|::1)(,.*)?$"_s;
    // The scheme, port and path must be dropped so that only localhost is looked up.
    QTest::newRow("an address with a path")
        << u"http://localhost:8080/a/b"_s << u"^Resolved IPs : (.*,)?(127\\.0\\.0\\.1|::1)(,.*)?$"_s;
    QTest::newRow("a name that does not resolve")
        << u"nonexistent.invalid"_s << u"^There was a problem resolving the host\\.\r\nError code : -105$"_s;
}

void TestDiagnostics::resolveHost()
{
    QFETCH(QString, address);
    QFETCH(QString, pattern);
    const QString shown = answerInput("resolveHostItem", u"Resolve host"_s, u"URL :"_s, address);
    // The prefilled address isn't fixed here; it only has to be present and parse as a URL.
    QVERIFY(QUrl::fromUserInput(shown).isValid() && !shown.isEmpty());
    const QString text = answerBox();
    QVERIFY2(QRegularExpression(pattern).match(text).hasMatch(), qPrintable(text));
}

void TestDiagnostics::runtimeAndMemoryBoxes()
{
    // Starts with a value neither box should have, so NoIcon below can only have come from the box
    // itself.
    QMessageBox::Icon icon = QMessageBox::Warning;
    choose("runtimeInformationItem");
    QCOMPARE(answerBox(&icon), tools::ProgramInfo::runtimeInformationText());
    QCOMPARE(icon, QMessageBox::NoIcon);

    choose("memoryInformationItem");
    const QString text = answerBox(&icon);
    QCOMPARE(icon, QMessageBox::Information);
    // The anchored pattern fixes the whole text. Its four captures are the program's use, total
    // memory, available memory and load, in that order.
    const QRegularExpression lines(
        u"^Total memory used by this application : (\\d+) Mb\nTotal system memory : (\\d+) Mb\n"
        "Available physical memory : (\\d+) Mb\nMemory load : (\\d+) %$"_s);
    const QRegularExpressionMatch m = lines.match(text);
    QVERIFY2(m.hasMatch(), qPrintable(text));
    // The program with its engine processes uses some memory, and no more than there is.
    QVERIFY(m.captured(1).toULongLong() > 0);
    QVERIFY(m.captured(1).toULongLong() < m.captured(2).toULongLong());
    QVERIFY(m.captured(3).toULongLong() <= m.captured(2).toULongLong());
    QVERIFY(m.captured(4).toInt() <= 100);
}

void TestDiagnostics::typingReachesTheFocusedInput()
{
    QVERIFY(load(page(), m_server.url("/input")));
    // The engine gives keys to the focused element of the active window's page.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_browser->focusPage();
    // One click into the field: a fresh page takes input at once.
    QTest::mouseClick(m_browser->view()->focusProxy(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 25));
    // The click at (50, 25) falls inside the field, which starts at (10, 10) and is 200 by 30
    // pixels. The page handles it in another process, so the focus is polled.
    QTRY_COMPARE(evaluate(page(), u"document.activeElement.id"_s).toString(), u"field"_s);
    QCOMPARE(evaluate(page(), u"document.activeElement.id"_s).toString(), u"field"_s);
    choose("simulateKeyPressesItem");
    // The keys reach the page asynchronously, so the value is polled until the whole word is
    // there.
    QTRY_COMPARE(evaluate(page(), u"document.getElementById('field').value"_s).toString(), u"QWERTY"_s);
}

void TestDiagnostics::mousePosition()
{
    // The view's focus proxy is the widget that receives its input, so the made-up events go there
    // and the real cursor plays no part.
    QWidget *input = m_browser->view()->focusProxy();
    QVERIFY(input);
    m_panels.clear();
    QMouseEvent move(QEvent::MouseMove, QPointF(120, 45), input->mapToGlobal(QPointF(120, 45)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so the panels can be compared at once without polling.
    QCoreApplication::sendEvent(input, &move);
    QCOMPARE(m_panels.value(2), u"x : 120"_s);
    QCOMPARE(m_panels.value(3), u"y : 45"_s);
    // While the window closes the panels stay as they are.
    m_closing = true;
    // If closing were ignored, this move would change the panels to 7 and 9.
    QMouseEvent later(QEvent::MouseMove, QPointF(7, 9), input->mapToGlobal(QPointF(7, 9)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(input, &later);
    QCOMPARE(m_panels.value(2), u"x : 120"_s);
    QCOMPARE(m_panels.value(3), u"y : 45"_s);
}

void TestDiagnostics::fileUrl()
{
    // The space in the name makes the test cover a path that needs escaping in a URL.
    const QString path = m_dir.filePath(u"local page.html"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><body>local-file-check</body></html>");
    file.close();
    QFileDialog *dialog = openDialog("openFileUrlItem");
    QVERIFY(dialog);
    QCOMPARE(dialog->nameFilters(), QStringList{tools::OpenFile::anyFileFilter()});
    // Created before the dialog is accepted, so a quick load can't finish unnoticed.
    QSignalSpy loaded(page(), &QWebEnginePage::loadFinished);
    dialog->selectFile(path);
    // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog *>(dialog)->accept();
    QVERIFY(loaded.wait(20000));
    QCOMPARE(page()->url(), QUrl::fromLocalFile(path));
    QCOMPARE(evaluate(page(), u"document.body.innerText"_s).toString(), u"local-file-check"_s);
}

// Each row gives the filter, the file and the expected start of the address. In the last row
// 1,638,400 bytes become 2,184,536 Base64 characters, so nothing may load.
void TestDiagnostics::dataUrl_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("prefix"); // empty: nothing loads
    // The two escaped bytes are ü in UTF-8; the page shows it correctly only if the address
    // carries the right charset.
    const QByteArray html = "<html><body>data-check \xc3\xbc</body></html>";
    const QString htmlFilter = tools::OpenFile::htmlFilter();
    const QString pdfFilter = tools::OpenFile::pdfFilter();
    QTest::newRow("HTML") << htmlFilter << u"page.html"_s << html << "data:text/html;charset=utf-8;base64,"_ba;
    // The type follows the chosen filter and not the file's extension.
    QTest::newRow("a PDF file under the HTML filter")
        << htmlFilter << u"typed.pdf"_s << html << "data:text/html;charset=utf-8;base64,"_ba;
    QTest::newRow("PDF") << pdfFilter << u"doc.pdf"_s << "%PDF-1.4\n%%EOF\n"_ba
                         << "data:application/pdf;charset=utf-8;base64,"_ba;
    QTest::newRow("empty file") << htmlFilter << u"empty.html"_s << QByteArray() << QByteArray();
    // Base64 and its escapes make this longer than the engine's longest address.
    QTest::newRow("too large") << htmlFilter << u"large.html"_s << QByteArray(1600 * 1024, 'a') << QByteArray();
}

void TestDiagnostics::dataUrl()
{
    QFETCH(QString, filter);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, prefix);
    // Gives the page a known address, which the rows where nothing loads must leave unchanged.
    QVERIFY(load(page(), m_server.url("/")));
    const QString path = m_dir.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QFileDialog *dialog = openDialog("openDataUrlItem");
    QVERIFY(dialog);
    QCOMPARE(dialog->nameFilters(), (QStringList{tools::OpenFile::htmlFilter(), tools::OpenFile::pdfFilter()}));
    dialog->selectNameFilter(filter);
    dialog->selectFile(path);
    static_cast<QDialog *>(dialog)->accept();
    // The page takes the address at once (before the load commits).
    if (prefix.isEmpty()) {
        QCOMPARE(page()->requestedUrl(), m_server.url("/"));
    } else {
        QVERIFY(page()->requestedUrl().toEncoded().startsWith(prefix));
        // Takes the type out of the prefix: mid(5) drops "data:", and the part before the first
        // semicolon is "text/html" or "application/pdf".
        QCOMPARE(page()->requestedUrl().toEncoded(),
                 tools::OpenFile::dataUrl(content, prefix.mid(5).split(';').value(0), "utf-8"));
        // Only HTML has text to read back. The script allows for a document that has no body yet
        // while the load is under way.
        if (prefix.contains("text/html"))
            QTRY_COMPARE(evaluate(page(), u"document.body ? document.body.innerText : ''"_s).toString(),
                         u"data-check ü"_s);
    }
    // The dialog keeps the filter chosen last.
    dialog = openDialog("openDataUrlItem");
    QVERIFY(dialog);
    QCOMPARE(dialog->selectedNameFilter(), filter);
    dialog->reject();
}

void TestDiagnostics::unreadableFileIsOnlyLogged()
{
    QVERIFY(load(page(), m_server.url("/")));
    // Must come before the call. It also makes the test fail if the warning never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Cannot read .*missing\\.html"_s));
    // Calls the loader directly, so no dialog stands between the test and the missing file.
    m_tools->openFile()->loadAsDataUrl(m_dir.filePath(u"missing.html"_s), true);
    QCOMPARE(page()->requestedUrl(), m_server.url("/"));
    QVERIFY(!visibleNow<QMessageBox>());
}

// The rows that save nothing each fail in one way: a good image with status 404, a body that is no
// image, and an empty body.
void TestDiagnostics::imageDownload_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("saved");
    QTest::newRow("BMP image") << 200 << image("BMP") << true;
    QTest::newRow("JPEG image") << 200 << image("JPG") << true;
    QTest::newRow("not found") << 404 << image("BMP") << false;
    QTest::newRow("not an image") << 200 << "<html>no</html>"_ba << false;
    QTest::newRow("empty") << 200 << QByteArray() << false;
}

void TestDiagnostics::imageDownload()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, saved);
    // Each row is served with the same content type and name, so the outcome can depend only on
    // the status and the body.
    m_server.replies["/img/tested.bin"] = {status, "image/x-test", body};
    m_server.replies["/img/good.bmp"] = {200, "image/bmp", image("BMP")};
    QVERIFY(load(page(), m_server.url("/")));
    // The page's own cookies go with the request.
    QCOMPARE(evaluate(page(), u"document.cookie = 'desk=7'; document.cookie"_s).toString(), u"desk=7"_s);
    // Cleared after the page load, so the first request recorded from here on is the one for the
    // tested image.
    m_server.requests.clear();
    const QString shown =
        answerInput("downloadImageItem", u"Download Image"_s, u"URL:"_s, m_server.url("/img/tested.bin").toString());
    QVERIFY(!shown.isEmpty());
    if (!saved) {
        // A download that must show nothing: the next one's dialog is the first to come.
        QTRY_VERIFY(!m_server.requests.isEmpty());
        // Sent only once the tested request has arrived, which keeps that request first in the
        // list for the cookie check below.
        m_tools->imageDownload()->downloadImage(m_server.url("/img/good.bmp"));
    }
    auto *dialog = waitForVisible<QFileDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->nameFilters(), QStringList{u"PNG files (*.png)"_s});
    QCOMPARE(dialog->defaultSuffix(), u"png"_s);
    const QString proposed = dialog->selectedFiles().value(0).section(u'/', -1);
    // The proposed name tells which download opened the dialog. In a row that must not save,
    // "tested.bin" would mean the bad download got through.
    QCOMPARE(proposed, saved ? u"tested.bin"_s : u"good.bmp"_s);
    QCOMPARE(m_server.requests.constFirst().headers.value("cookie"), "desk=7"_ba);
    // Each row gets its own file, for example "image-BMP-image.png", so the existence check below
    // can't be met by an earlier row's output.
    const QString out =
        m_dir.filePath(u"image-%1.png"_s.arg(QString::fromLatin1(QTest::currentDataTag())).replace(u' ', u'-'));
    dialog->selectFile(out);
    static_cast<QDialog *>(dialog)->accept();
    QTRY_VERIFY(QFile::exists(out));
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray png = file.readAll();
    // The PNG signature shows that the BMP or JPEG data was converted and not just stored under a
    // new suffix.
    QVERIFY(png.startsWith("\x89PNG"));
    const QImage written = QImage::fromData(png, "PNG");
    QCOMPARE(written.size(), QSize(7, 5));
    // JPEG is lossy, so the green value may differ a little: 193 to 207 pass.
    QVERIFY(qAbs(written.pixelColor(3, 2).green() - 200) < 8);
}

void TestDiagnostics::userAgentOverride()
{
    const QString standard = tools::DevToolsResults::defaultUserAgent();
    const QString agent = u"VelmoraAlarm-Test/1.0 (override)"_s;
    // The box must offer the engine's default string, which is also the first answer tried in the
    // last loop.
    QCOMPARE(answerInput("userAgentItem", u"VelmoraAlarm demo"_s, u"Set new user agent string"_s, agent), standard);
    QCOMPARE(answerBox(), u"DevTools method executed successfully!"_s);
    // It holds for the next loads, to another page and after a reload.
    for (const QByteArray &path : {"/ua-one"_ba, "/ua-two"_ba}) {
        m_server.requests.clear();
        QVERIFY(load(page(), m_server.url(path)));
        // The override is checked both in the request header and in what scripts on the page read,
        // since a page can see either.
        QCOMPARE(m_server.requests.constFirst().headers.value("user-agent"), agent.toUtf8());
        QCOMPARE(evaluate(page(), u"navigator.userAgent"_s).toString(), agent);
    }
    m_server.requests.clear();
    // Set up before the reload is triggered, so its loadFinished signal is sure to be counted.
    QSignalSpy reloaded(page(), &QWebEnginePage::loadFinished);
    page()->triggerAction(QWebEnginePage::Reload);
    QVERIFY(reloaded.wait(20000));
    QCOMPARE(m_server.requests.constFirst().headers.value("user-agent"), agent.toUtf8());

    // The default string, an empty answer and a cancelled box leave the override in place.
    for (const std::optional<QString> &answer :
         {std::optional<QString>(standard), std::optional<QString>(u""_s), std::optional<QString>()}) {
        // The returned default text isn't checked here; only the header of the next load matters.
        answerInput("userAgentItem", u"VelmoraAlarm demo"_s, u"Set new user agent string"_s, answer);
        m_server.requests.clear();
        QVERIFY(load(page(), m_server.url("/ua-three")));
        QCOMPARE(m_server.requests.constFirst().headers.value("user-agent"), agent.toUtf8());
    }
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
VELMORA_WEBENGINE_TEST_MAIN(TestDiagnostics)
#include "tst_diagnostics.moc"
