// How the main page's loading shows: panel texts, frame load ends with their names, the address
// list, error pages in the failing frame, and full-screen mode.
#include "WebEngineTest.h"
#include "browser/DevToolsChannel.h"
#include "browser/Runtime.h"
#include "navigation/ErrorPage.h"
#include "navigation/LoadRetry.h"
#include "navigation/LoadStatus.h"
#include "navigation/NavigationBar.h"
#include "unit/ManualRetryClock.h"

#include <QApplication>

#include <QComboBox>
#include <QJsonArray>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

int closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort(); // closed again when s goes
}

bool load(QWebEnginePage *page, const QUrl &url)
{
    QSignalSpy spy(page, &QWebEnginePage::loadFinished);
    page->load(url);
    return spy.wait(20000);
}

// The text of the page's first sub-frame, read in an isolated world of that frame; empty when it cannot be read.
QString firstChildFrameText(browser::DevToolsChannel *channel, QWebEnginePage *page)
{
    auto text = std::make_shared<std::optional<QString>>();
    channel->execute(page, u"Page.getFrameTree"_s, {}, channel, [channel, page, text](const browser::DevToolsReply &r) {
        const QJsonArray children = r.result.value(u"frameTree"_s).toObject().value(u"childFrames"_s).toArray();
        const QString frameId = children.first().toObject().value(u"frame"_s).toObject().value(u"id"_s).toString();
        channel->execute(page, u"Page.createIsolatedWorld"_s, {{u"frameId"_s, frameId}}, channel,
                         [channel, page, text](const browser::DevToolsReply &world) {
                             channel->execute(
                                 page, u"Runtime.evaluate"_s,
                                 {{u"expression"_s, u"document.body ? document.body.innerText : ''"_s},
                                  {u"contextId"_s, world.result.value(u"executionContextId"_s)},
                                  {u"returnByValue"_s, true}},
                                 channel, [text](const browser::DevToolsReply &v) {
                                     *text = v.result.value(u"result"_s).toObject().value(u"value"_s).toString();
                                 });
                         });
    });
    if (!QTest::qWaitFor([&] { return text->has_value(); }, 5000)) return {};
    return text->value_or(QString());
}

QString html(QWebEnginePage *page)
{
    auto result = std::make_shared<std::optional<QString>>();
    page->toHtml([result](const QString &h) { *result = h; });
    if (!QTest::qWaitFor([&] { return result->has_value(); }, 5000)) return {};
    return **result;
}

} // namespace

class TestLoadStatus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void texts_data();
    void texts();
    void errorPageText();
    void frameLoadEnds();
    void addressListGrowsByDistinctAddresses();
    void failedLoadsShowTheErrorPage();
    void firstDocumentsFailedFrameShowsTheErrorPage();
    void failedMainPageIsTriedAgain();
    void fullScreenInAndOut();

private:
    TestPageServer m_server;
    QWebEngineProfile *m_profile = nullptr;
    QMainWindow *m_window = nullptr;
    navigation::NavigationBar *m_nav = nullptr;
    QWebEngineView *m_view = nullptr;
    navigation::LoadStatus *m_status = nullptr;
    browser::DevToolsChannel *m_channel = nullptr;
    QStringList m_panel0, m_panel1;
    bool m_closing = false;
};

void TestLoadStatus::initTestCase()
{
    m_server.pages["/"] = "<html><body>home</body></html>";
    m_server.pages["/frames"] = "<html><body><iframe name=\"iç'çerçeve\" src=\"/inner\"></iframe></body></html>";
    m_server.pages["/inner"] = "<html><body>inner</body></html>";
    m_server.pages["/badframe"] = "<html><body><iframe name=\"kötü\" src=\"/drop\"></iframe></body></html>";
    m_server.pages["/fullscreen"] =
        "<html><body style=\"margin:0\"><button id=b style=\"width:100vw;height:100vh\" "
        "onpointermove=\"document.title = 'hazır'\" "
        "onclick=\"document.documentElement.requestFullscreen()\">tam</button></body></html>";
    TestPageServer::Reply hang, drop;
    hang.mode = TestPageServer::Reply::Hang;
    drop.mode = TestPageServer::Reply::Drop;
    m_server.replies["/hang"] = hang;
    m_server.replies["/drop"] = drop;
    m_profile = new QWebEngineProfile(this);
    m_window = new QMainWindow;
    auto *central = new QWidget(m_window);
    auto *layout = new QVBoxLayout(central);
    m_nav = new navigation::NavigationBar({}, central);
    m_nav->hide();
    m_view = new QWebEngineView(central);
    m_view->setPage(new QWebEnginePage(m_profile, m_view));
    layout->addWidget(m_nav);
    layout->addWidget(m_view, 1);
    m_window->setCentralWidget(central);
    m_window->statusBar()->hide();
    m_window->resize(900, 600);
    m_window->showMaximized();
    m_channel = new browser::DevToolsChannel(m_profile, this);
    navigation::LoadStatus::Host host;
    host.setPanel = [this](int panel, const QString &text) { (panel == 0 ? m_panel0 : m_panel1).append(text); };
    host.closing = [this] { return m_closing; };
    m_status = new navigation::LoadStatus(host, this);
    m_nav->follow(m_status);
    m_status->attach(m_view->page(), m_channel);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestLoadStatus::cleanupTestCase()
{
    // Pages and the channel go before their profile.
    delete m_status;
    delete m_channel;
    delete m_window;
}

void TestLoadStatus::texts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    QTest::newRow("progress 0.456") << navigation::LoadStatus::progressText(0.456) << u"Loading... 46%"_s;
    QTest::newRow("progress 1") << navigation::LoadStatus::progressText(1) << u"Loading... 100%"_s;
    QTest::newRow("progress 0") << navigation::LoadStatus::progressText(0) << u"Loading... 0%"_s;
    QTest::newRow("main frame, no name") << navigation::LoadStatus::frameLoadedText(true, {})
                                         << u"main frame loaded : ''"_s;
    QTest::newRow("other frame with quotes")
        << navigation::LoadStatus::frameLoadedText(false, u"a'b''c"_s) << u"frame loaded : 'a''b''''c'"_s;
    QTest::newRow("known error name") << QString::number(
                                             navigation::ErrorPage::netErrorCode(u"net::ERR_CONNECTION_REFUSED"_s))
                                      << u"-102"_s;
    QTest::newRow("unknown error name") << QString::number(navigation::ErrorPage::netErrorCode(u"net::ERR_SOMETHING"_s))
                                        << u"-2"_s;
}

void TestLoadStatus::texts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestLoadStatus::errorPageText()
{
    QCOMPARE(
        navigation::ErrorPage::html(u"http://x/"_s, u"net::ERR_FAILED"_s, -2),
        u"<html><body bgcolor=\"white\"><h2>Failed to load URL http://x/ with error net::ERR_FAILED (-2).</h2></body></html>"_s);
    // What comes from outside cannot add markup.
    QVERIFY(!navigation::ErrorPage::html(u"http://x/<script>"_s, u"<b>"_s, -2).contains(u"<script>"_s));
    // The next try's line, below the error.
    QCOMPARE(navigation::ErrorPage::html(u"http://x/"_s, u"net::ERR_CONNECTION_REFUSED"_s, -102,
                                         navigation::LoadRetry::nextTryLine(QTime(14, 32, 5))),
             u"<html><body bgcolor=\"white\"><h2>Failed to load URL http://x/ with error net::ERR_CONNECTION_REFUSED "
             "(-102).</h2><p>Sayfa 14:32:05'te yeniden denenecek.</p></body></html>"_s);
    QCOMPARE(navigation::ErrorPage::html(u"http://x/"_s, u"e"_s, -2, u"<i>&"_s),
             u"<html><body bgcolor=\"white\"><h2>Failed to load URL http://x/ with error e (-2).</h2>"
             "<p>&lt;i&gt;&amp;</p></body></html>"_s);
}

void TestLoadStatus::frameLoadEnds()
{
    m_panel0.clear();
    m_panel1.clear();
    QVERIFY(load(m_view->page(), m_server.url("/frames")));
    QTRY_VERIFY(m_panel1.contains(u"main frame loaded : ''"_s));
    QTRY_VERIFY(m_panel1.contains(u"frame loaded : 'iç''çerçeve'"_s));
    QVERIFY(m_panel0.contains(u"Loading..."_s));
    QCOMPARE(m_panel0.last(), u"Finished"_s);
    QVERIFY(m_panel0.contains(u"Loading... 100%"_s));
    QVERIFY(m_nav->button(navigation::NavigationBar::Button::Reload)->isEnabled());
    QVERIFY(!m_nav->button(navigation::NavigationBar::Button::Stop)->isEnabled());

    // While the browsers close, load ends and status texts change nothing; progress still shows.
    m_closing = true;
    m_panel0.clear();
    m_panel1.clear();
    QVERIFY(load(m_view->page(), m_server.url("/")));
    // What the load's end would show comes through the page's scripts and the channel: a script and a
    // command sent after it answer after it.
    const auto scriptDone = std::make_shared<bool>(false);
    const auto commandDone = std::make_shared<bool>(false);
    m_view->page()->runJavaScript(u"1"_s, [scriptDone](const QVariant &) { *scriptDone = true; });
    m_channel->execute(m_view->page(), u"Runtime.evaluate"_s, {{u"expression"_s, u"1"_s}}, this,
                       [commandDone](const browser::DevToolsReply &) { *commandDone = true; });
    QTRY_VERIFY(*scriptDone && *commandDone);
    m_closing = false;
    QVERIFY(m_panel1.isEmpty());
    QVERIFY(!m_panel0.isEmpty());
    QVERIFY(
        std::all_of(m_panel0.begin(), m_panel0.end(), [](const QString &t) { return t.startsWith(u"Loading... "_s); }));
}

void TestLoadStatus::addressListGrowsByDistinctAddresses()
{
    QComboBox *list = m_nav->addressBox();
    QVERIFY(list->count() > 0);
    QVERIFY(load(m_view->page(), m_server.url("/a")));
    const int count = list->count();
    QCOMPARE(list->currentText(), m_server.url("/a").toString());
    QVERIFY(load(m_view->page(), m_server.url("/b")));
    QVERIFY(load(m_view->page(), m_server.url("/a")));
    m_status->addUrl(m_server.url("/B").toString().replace(u"/B"_s, u"/b"_s).toUpper());
    QCOMPARE(list->count(), count + 1);
    QTRY_COMPARE(list->currentText(), m_server.url("/b").toString().toUpper());
}

void TestLoadStatus::failedLoadsShowTheErrorPage()
{
    // The main frame, unreachable.
    const QUrl dead(u"http://127.0.0.1:%1/"_s.arg(closedPort()));
    load(m_view->page(), dead);
    QTRY_VERIFY_WITH_TIMEOUT(html(m_view->page()).contains(u"Failed to load URL"_s), 10000);
    const QString page = html(m_view->page());
    QVERIFY2(page.contains(dead.toString()), qPrintable(page));
    QVERIFY2(page.contains(u"(-102)"_s), qPrintable(page));

    // A sub-frame that fails gets the error page in its place.
    QVERIFY(load(m_view->page(), m_server.url("/badframe")));
    QString shownInFrame;
    QTRY_VERIFY_WITH_TIMEOUT(
        (shownInFrame = firstChildFrameText(m_channel, m_view->page())).contains(u"Failed to load URL"_s), 15000);
    QVERIFY2(shownInFrame.contains(m_server.url("/drop").toString()), qPrintable(shownInFrame));
    // The error as the engine named it: the connection closed without an answer.
    QVERIFY2(shownInFrame.contains(u"net::ERR_EMPTY_RESPONSE (-324)"_s), qPrintable(shownInFrame));

    // An aborted load shows no error page.
    QVERIFY(load(m_view->page(), m_server.url("/")));
    QList<QUrl> started;
    const auto watch =
        connect(m_view->page(), &QWebEnginePage::loadingChanged, this, [&started](const QWebEngineLoadingInfo &info) {
            if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) started.append(info.url());
        });
    QSignalSpy ended(m_view->page(), &QWebEnginePage::loadFinished);
    m_server.requested.clear();
    m_view->page()->load(m_server.url("/hang"));
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requested.contains("/hang"), 10000);
    m_view->page()->triggerAction(QWebEnginePage::Stop);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
    QCOMPARE(ended.first().first().toBool(), false);
    // An error page would load next: the page loaded after it shows that none did.
    QVERIFY(load(m_view->page(), m_server.url("/")));
    disconnect(watch);
    QCOMPARE(started, (QList<QUrl>{m_server.url("/hang"), m_server.url("/")}));
    QVERIFY(!html(m_view->page()).contains(u"Failed to load URL"_s));
}

void TestLoadStatus::firstDocumentsFailedFrameShowsTheErrorPage()
{
    // A page whose very first document has a failing sub-frame: the channel's work starts only after that
    // document, yet the frame gets the error page and the texts end with the main frame's, as later.
    QStringList panel1;
    navigation::LoadStatus::Host host;
    host.setPanel = [&panel1](int panel, const QString &text) {
        if (panel == 1) panel1.append(text);
    };
    host.closing = [] { return false; };
    QWebEngineView view;
    view.setPage(new QWebEnginePage(m_profile, &view));
    view.resize(600, 400);
    view.show();
    navigation::LoadStatus status(host);
    status.attach(view.page(), m_channel);
    QVERIFY(load(view.page(), m_server.url("/badframe")));
    QString shownInFrame;
    QTRY_VERIFY_WITH_TIMEOUT(
        (shownInFrame = firstChildFrameText(m_channel, view.page())).contains(u"Failed to load URL"_s), 15000);
    QVERIFY2(shownInFrame.contains(m_server.url("/drop").toString()), qPrintable(shownInFrame));
    QVERIFY2(shownInFrame.contains(u"net::ERR_EMPTY_RESPONSE (-324)"_s), qPrintable(shownInFrame));
    QTRY_VERIFY(panel1.contains(u"main frame loaded : ''"_s));
    QVERIFY(panel1.contains(u"frame loaded : 'kötü'"_s));
    QCOMPARE(panel1.last(), u"main frame loaded : ''"_s);
    view.setPage(nullptr);
}

void TestLoadStatus::failedMainPageIsTriedAgain()
{
    // The main page's server is down; the retry, on a clock the test drives, loads its address again.
    auto clock = std::make_shared<ManualRetryClockState>();
    navigation::LoadRetry retry([] { return false; }, std::make_unique<ManualRetryClock>(clock));
    navigation::LoadStatus::Host host;
    host.setPanel = [](int, const QString &) {};
    host.closing = [] { return false; };
    QWebEngineView view;
    view.setPage(new QWebEnginePage(m_profile, &view));
    view.resize(600, 400);
    view.show();
    navigation::LoadStatus status(host);
    status.attach(view.page());
    status.setRetry(&retry);
    QSignalSpy loads(view.page(), &QWebEnginePage::loadFinished);

    const int port = closedPort();
    const QUrl dead(u"http://127.0.0.1:%1/"_s.arg(port));
    const auto line = [&](int seconds) {
        return navigation::LoadRetry::nextTryLine(clock->now.addSecs(seconds).time());
    };
    view.page()->load(dead);
    // The failed load and the error page's own.
    QTRY_COMPARE_WITH_TIMEOUT(loads.size(), 2, 15000);
    QString page = html(view.page());
    QVERIFY2(page.contains(u"(-102)"_s) && page.contains(line(2)), qPrintable(page));
    // Showing the error page is no successful load: the try still waits.
    QVERIFY(retry.waiting());
    QCOMPARE(clock->delay, std::chrono::milliseconds(2000));

    // The try fails too: the error page says when the next one is.
    QVERIFY(fireWaitingTry(*clock));
    QTRY_COMPARE_WITH_TIMEOUT(loads.size(), 4, 15000);
    page = html(view.page());
    QVERIFY2(page.contains(line(5)), qPrintable(page));
    QCOMPARE(retry.failures(), 2);

    // The server is back: the next try shows the page at the address that failed.
    TestPageServer server;
    server.close();
    QVERIFY(server.listen(QHostAddress::LocalHost, quint16(port)));
    server.pages["/"] = "<html><body>yeniden geldi</body></html>";
    QVERIFY(fireWaitingTry(*clock));
    QTRY_VERIFY_WITH_TIMEOUT(html(view.page()).contains(u"yeniden geldi"_s), 15000);
    QCOMPARE(view.page()->url(), dead);
    QTRY_VERIFY(!retry.waiting());
    QCOMPARE(retry.failures(), 0);

    // A failure, then the user goes elsewhere: the waiting try is dropped.
    const QUrl otherDead(u"http://127.0.0.1:%1/"_s.arg(closedPort()));
    loads.clear();
    view.page()->load(otherDead);
    QTRY_COMPARE_WITH_TIMEOUT(loads.size(), 2, 15000);
    QVERIFY(retry.waiting());
    QVERIFY(load(view.page(), m_server.url("/")));
    QVERIFY(!retry.waiting());
    QVERIFY(!clock->fire);
    view.setPage(nullptr);
}

void TestLoadStatus::fullScreenInAndOut()
{
    QVERIFY(load(m_view->page(), m_server.url("/fullscreen")));
    // The view's input widget is asked for at each step: the engine replaces it when the page moves
    // to another renderer process (after the error pages of the tests before).
    const auto target = [this]() -> QWidget * { return m_view->focusProxy() ? m_view->focusProxy() : m_view; };
    // The page takes the click once it has seen the mouse move over it.
    int moves = 0;
    const auto moveOver = [&] {
        moveMouseOver(target(), target()->rect().center() + QPoint(moves++ % 2, 0));
        return m_view->title() == u"hazır"_s;
    };
    QTRY_VERIFY_WITH_TIMEOUT(moveOver(), 10000);
    QTest::mouseClick(target(), Qt::LeftButton, {}, target()->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isFullScreen(), 10000);
    QVERIFY(!m_nav->isVisible());
    QVERIFY(!m_window->statusBar()->isVisible());
    m_view->page()->runJavaScript(u"document.exitFullscreen()"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isFullScreen(), 10000);
    QTRY_VERIFY(m_nav->isVisible());
    QVERIFY(m_window->statusBar()->isVisible());
    QVERIFY(!m_window->isMaximized());
}

VELMORA_WEBENGINE_TEST_MAIN(TestLoadStatus)

#include "tst_load_status.moc"
