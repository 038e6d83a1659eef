// Pages that open windows, with the real web engine against a local server: which requests get a
// child window, which a plain window of the main browser and which nothing; the children's sizes,
// navigation bar, caption and address button; closing them, and the shutdown that closes them first.
//
// Windows are opened by real clicks on links and buttons (a user gesture), so the pages' setting that
// lets scripts open windows on their own stays off as it is in the program.
#include "PopupTestSupport.h"

#include "browser/Runtime.h"
#include "windows/ChildBrowserWindow.h"
#include "windows/ChildWindowRouter.h"
#include "windows/PlainBrowserWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QWebEngineNewWindowRequest>

#include <memory>

class TestPopups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void routing_data();
    void routing();
    void sizes_data();
    void sizes();
    void addressButton();
    void closing_data();
    void closing();
    void shutdownClosesChildrenFirst();

private:
    windows::ChildBrowserWindow *openChild(const QByteArray &path);
    QList<windows::ChildBrowserWindow *> children() const;

    PopupTestServer m_server;
    std::unique_ptr<QWebEngineProfile> m_profile;
    FakeHost *m_host = nullptr;
    windows::ChildWindowRouter *m_router = nullptr;
    int m_mainRequests = 0;
};

void TestPopups::initTestCase()
{
    QVERIFY(m_server.isListening());
    m_profile = std::make_unique<QWebEngineProfile>();
    m_server.replies.insert("/target", PopupTestServer::html("<title>Hedef</title><p>target page</p>"));
    m_server.replies.insert("/_showfile.php", PopupTestServer::html("<title>file</title><p>file page</p>"));
    m_server.replies.insert("/link-target", PopupTestServer::html(fullPageLink("/target", "_blank")));
    m_server.replies.insert("/link-showfile",
                            PopupTestServer::html(fullPageLink("/_showfile.php?file=bilgi.txt", "_blank")));
    m_server.replies.insert("/link", PopupTestServer::html(fullPageLink("/target")));
    m_server.replies.insert("/open", PopupTestServer::html(fullPageButton("window.open('/target')")));
    m_server.replies.insert(
        "/open-features", PopupTestServer::html(fullPageButton("window.open('/target', '', 'width=300,height=200')")));
    m_server.replies.insert("/open-narrow",
                            PopupTestServer::html(fullPageButton("window.open('/target', '', 'width=50,height=150')")));
}

void TestPopups::init()
{
    // One main window and router for all rows (a new one costs a page and a spare child window); each
    // row starts without children.
    if (!m_host) {
        m_host = new FakeHost(m_profile.get());
        m_router = new windows::ChildWindowRouter(m_host, m_host);
        m_router->attachMainPage(m_host->page);
        connect(m_host->page, &QWebEnginePage::newWindowRequested, this, [this] { ++m_mainRequests; });
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host));
    }
    m_mainRequests = 0;
    m_host->closeAgainCount = 0;
    m_host->browsersClosing = false;
    m_host->childrenClosing = false;
    QTRY_VERIFY(m_router->spare());
}

void TestPopups::cleanup()
{
    for (windows::ChildBrowserWindow *child : children())
        child->close();
    // The plain windows that pages of the main browser opened.
    for (browser::BrowserPage *page : std::as_const(m_host->adopted))
        if (QWidget *view = QWebEngineView::forPage(page)) delete view->window();
    m_host->adopted.clear();
    QTRY_VERIFY(children().isEmpty());
}

void TestPopups::cleanupTestCase()
{
    delete m_host;
    m_host = nullptr;
}

QList<windows::ChildBrowserWindow *> TestPopups::children() const
{
    QList<windows::ChildBrowserWindow *> result;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *child = qobject_cast<windows::ChildBrowserWindow *>(w); child && child->clientInitialized())
            result.append(child);
    return result;
}

// Opens a child window from the main page through a link with a target to path.
windows::ChildBrowserWindow *TestPopups::openChild(const QByteArray &path)
{
    m_server.replies.insert("/opener", PopupTestServer::html(fullPageLink(path, "_blank")));
    if (!loadPage(m_host->page, m_server.url("/opener"))) return nullptr;
    const int before = int(children().size());
    QSignalSpy shown(m_router, &windows::ChildWindowRouter::childShown);
    if (!clickAndAwaitRequest(m_host->view, Qt::NoModifier, m_mainRequests)) return nullptr;
    if (!shown.wait(10000) || children().size() != before + 1) return nullptr;
    auto *child = shown.first().first().value<windows::ChildBrowserWindow *>();
    if (!QTest::qWaitForWindowExposed(child)) return nullptr;
    if (!QTest::qWaitFor([child] { return !child->urlButton()->text().isEmpty(); }, 20000)) return nullptr;
    return child;
}

void TestPopups::routing_data()
{
    QTest::addColumn<bool>("fromChild");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("outcome"); // "child", "plain window" or "nothing"

    const int none = int(Qt::NoModifier), ctrl = int(Qt::ControlModifier), shift = int(Qt::ShiftModifier);
    QTest::newRow("main: link with a target") << false << QByteArray("/link-target") << none << "child";
    QTest::newRow("main: window.open") << false << QByteArray("/open") << none << "child";
    QTest::newRow("main: window.open with features") << false << QByteArray("/open-features") << none << "plain window";
    QTest::newRow("main: Ctrl-click") << false << QByteArray("/link") << ctrl << "plain window";
    QTest::newRow("main: Shift-click") << false << QByteArray("/link") << shift << "plain window";
    QTest::newRow("child: link with a target") << true << QByteArray("/link-target") << none << "nothing";
    QTest::newRow("child: window.open") << true << QByteArray("/open") << none << "nothing";
    QTest::newRow("child: window.open with features") << true << QByteArray("/open-features") << none << "child";
    QTest::newRow("child: Ctrl-click") << true << QByteArray("/link") << ctrl << "nothing";
    QTest::newRow("child: Shift-click") << true << QByteArray("/link") << shift << "nothing";
}

void TestPopups::routing()
{
    QFETCH(bool, fromChild);
    QFETCH(QByteArray, path);
    QFETCH(int, modifiers);
    QFETCH(QString, outcome);

    QWebEngineView *view = m_host->view;
    int requests = 0;
    QObject watching; // the counting ends with the row
    if (fromChild) {
        windows::ChildBrowserWindow *child = openChild(path);
        QVERIFY(child);
        view = child->view();
        connect(child->page(), &QWebEnginePage::newWindowRequested, &watching, [&requests] { ++requests; });
    } else {
        QVERIFY(loadPage(m_host->page, m_server.url(path)));
        connect(m_host->page, &QWebEnginePage::newWindowRequested, &watching, [&requests] { ++requests; });
    }
    const auto before = children();
    const windows::ChildBrowserWindow *spare = m_router->spare();
    QVERIFY(clickAndAwaitRequest(view, Qt::KeyboardModifiers(modifiers), requests));
    QCoreApplication::processEvents(); // the queued showing of a child window

    if (outcome == QLatin1String("child")) {
        QTRY_COMPARE(children().size(), before.size() + 1);
        QVERIFY(m_router->spare() != spare); // a new spare is ready
        QVERIFY(m_router->spare() && !m_router->spare()->clientInitialized());
        QVERIFY(m_host->adopted.isEmpty());
    } else if (outcome == QLatin1String("plain window")) {
        QCOMPARE(m_host->adopted.size(), 1);
        const QWidget *view = QWebEngineView::forPage(m_host->adopted.first());
        auto *plain = view ? qobject_cast<windows::PlainBrowserWindow *>(view->window()) : nullptr;
        QVERIFY(plain && plain->isVisible());
        QTRY_COMPARE(plain->page()->url(), m_server.url("/target"));
        QCOMPARE(children(), before);
    } else {
        QCOMPARE(children(), before);
        QCOMPARE(m_router->spare(), spare);
        QVERIFY(m_host->adopted.isEmpty());
    }
}

void TestPopups::sizes_data()
{
    QTest::addColumn<QByteArray>("opener"); // the page in the child that opens the measured window; empty: none
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("navigationBar");
    QTest::addColumn<QSize>("outer");       // the window's outer size, when it is given
    QTest::addColumn<QSize>("browserArea"); // otherwise the browser's size
    QTest::addColumn<QString>("title");

    // The stand-in main window is 1000 x 700: three quarters are 750 x 525.
    QTest::newRow("ordinary page") << QByteArray() << QByteArray("/target") << true << QSize(750, 525) << QSize()
                                   << "Hedef";
    QTest::newRow("file-showing address")
        << QByteArray() << QByteArray("/_showfile.php?file=bilgi.txt") << false << QSize() << QSize(352, 256) << "file";
    QTest::newRow("requested size") << QByteArray("/open-features") << QByteArray() << false << QSize()
                                    << QSize(300, 200) << "Hedef";
    QTest::newRow("requested width of 50")
        << QByteArray("/open-narrow") << QByteArray() << false << QSize() << QSize(100, 150) << "Hedef";
}

void TestPopups::sizes()
{
    QFETCH(QByteArray, opener);
    QFETCH(QByteArray, path);
    QFETCH(bool, navigationBar);
    QFETCH(QSize, outer);
    QFETCH(QSize, browserArea);
    QFETCH(QString, title);

    windows::ChildBrowserWindow *child = openChild(opener.isEmpty() ? path : opener);
    QVERIFY(child);
    if (!opener.isEmpty()) {
        int requests = 0;
        QObject watching;
        connect(child->page(), &QWebEnginePage::newWindowRequested, &watching, [&requests] { ++requests; });
        QSignalSpy shown(m_router, &windows::ChildWindowRouter::childShown);
        QVERIFY(clickAndAwaitRequest(child->view(), Qt::NoModifier, requests));
        QVERIFY(shown.wait(10000));
        child = shown.first().first().value<windows::ChildBrowserWindow *>();
        QVERIFY(QTest::qWaitForWindowExposed(child));
    }

    QCOMPARE(child->navigationBar()->isVisible(), navigationBar);
    if (outer.isValid()) QTRY_COMPARE(child->frameGeometry().size(), outer);
    if (browserArea.isValid()) QCOMPARE(child->view()->size(), browserArea);
    // The browser fills the window under the navigation bar.
    QCOMPARE(child->view()->width(), child->width());
    QCOMPARE(child->view()->height(), child->height() - (navigationBar ? child->navigationBar()->height() : 0));
    const QPoint centre = child->screen()->availableGeometry().center();
    QTRY_VERIFY((child->frameGeometry().center() - centre).manhattanLength() <= 2);
    QTRY_COMPARE(child->windowTitle(), title);
}

void TestPopups::addressButton()
{
    windows::ChildBrowserWindow *child = openChild("/target");
    QVERIFY(child);
    QCOMPARE(child->windowTitle(), QStringLiteral("Hedef"));
    QCOMPARE(child->urlButton()->text(), m_server.url("/target").toString());
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(child->urlButton(), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), m_server.url("/target").toString());
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains(QStringLiteral("URL")));
    QVERIFY(QToolTip::text().contains(QStringLiteral("Kopyalandı")));
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 5000);
}

void TestPopups::closing_data()
{
    QTest::addColumn<bool>("pageClosesItself");
    QTest::newRow("closed by the user") << false;
    QTest::newRow("page closes itself") << true;
}

void TestPopups::closing()
{
    QFETCH(bool, pageClosesItself);
    windows::ChildBrowserWindow *child = openChild("/target");
    QVERIFY(child);
    QPointer<windows::ChildBrowserWindow> watched = child;
    if (pageClosesItself) {
        child->page()->runJavaScript(QStringLiteral("window.close()"));
    } else {
        QVERIFY(!child->close()); // the browser closes first
        QVERIFY(!child->isVisible());
        QVERIFY(child->closing());
    }
    QTRY_VERIFY(watched.isNull());
    QCoreApplication::processEvents();
    QCOMPARE(m_host->closeAgainCount, 0); // the program goes on running
    QVERIFY(m_router->spare());
}

void TestPopups::shutdownClosesChildrenFirst()
{
    QList<QPointer<windows::ChildBrowserWindow>> opened;
    for (int i = 0; i < 3; ++i) {
        windows::ChildBrowserWindow *child = openChild("/target");
        QVERIFY(child);
        opened.append(child);
    }
    QPointer<windows::ChildBrowserWindow> spare = m_router->spare();
    QVERIFY(spare);
    QCOMPARE(m_router->childCount(), 3);

    m_host->childrenClosing = true;
    m_router->closeChildren();
    QCOMPARE(m_host->closeAgainCount, 0); // it does not wait
    QTRY_COMPARE(m_router->childCount(), 0);
    for (const auto &child : opened)
        QVERIFY(child.isNull());
    QTRY_COMPARE(m_host->closeAgainCount, 1);
    QVERIFY(spare); // never counted, it goes with the main window
    QCoreApplication::processEvents();
    QCOMPARE(m_host->closeAgainCount, 1);
}

VELMORA_WEBENGINE_TEST_MAIN(TestPopups)

#include "tst_popups.moc"
