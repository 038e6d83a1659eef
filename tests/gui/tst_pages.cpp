// What real help-desk pages expect of the browser, against local pages: sign-in for HTTP Basic and Digest
// authentication, the notification permission from the first script, clipboard writes after a click,
// reload keys, a server's own error page, media answers per origin, plain windows' captions and
// downloads, and which frames may raise notices. One row per behaviour, on one shared fixture.
#include "NginxServer.h"
#include "PopupTestSupport.h"
#include "WebEngineTest.h"
#include "app/NoticeRouting.h"
#include "browser/BrowserPage.h"
#include "browser/DevToolsChannel.h"
#include "browser/WebNotifications.h"
#include "downloads/DownloadDispatcher.h"
#include "fakes/FakeDesktop.h"
#include "notify/NoticeBridge.h"
#include "notify/NoticeLabel.h"
#include "notify/NoticeProtocol.h"
#include "notify/NoticeSources.h"
#include "notify/NotificationWindow.h"
#include "notify/PopupManager.h"
#include "prompts/MediaPrompts.h"
#include "prompts/SignInDialog.h"
#include "prompts/SignInPrompts.h"
#include "tools/page/PageKeys.h"
#include "windows/ChildWindowRouter.h"
#include "windows/PlainBrowserWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Each value selects one branch in behaviour(), and behaviour_data() gives it a readable row name,
// so a new behaviour needs an entry in all three places. The order in which they run is that of
// the rows, not of this list. The two nginx values share a branch.
enum class Behaviour {
    BasicSignIn,
    DigestSignIn,
    RefusedSignInAsksAgain,
    CancelShowsServerPage,
    BackgroundSignInKeepsNotices,
    NotificationPermissionAtFirstScript,
    ClipboardWriteAfterClick,
    ReloadKeys,
    ServerErrorPageShown,
    MediaAnswerHoldsForOrigin,
    PlainWindowCaption,
    PlainWindowDownload,
    CrossOriginFrameNotice,
    NotificationTagReplaces,
    NotificationClosedWithItsX,
    ServiceWorkerNotificationClosedWithItsX,
    NotificationClosedAtOnce,
    NotificationWithoutArguments,
    NotificationApiUntouched,
    LeavingAsksThePage,
    // Web notifications that keep their promises
    NotificationRequiringInteractionStays,
    ServiceWorkerNotificationSilent,
    UntaggedNotificationsStayApart,
    PopOutNotificationRaisesItsWindow,
    NotificationIconAndActions,
    // Shell rows
    NginxUtf8Realm,
    NginxLatin1Realm,
    DigestUtf8Realm,
};

// The main window as the notice bridge sees it.
class BridgeHost : public notify::NoticeHost {
public:
    bool hostClosing() const override { return false; }
    QString hostCaption() const override { return QStringLiteral("Velmora Alarm"); }
    // No page address is given, so the bridge gets an empty URL from this host.
    QUrl hostPageUrl() const override { return {}; }
    void showProgram() override {}
};

// The sign-in questions on screen.
QList<prompts::SignInDialog *> openSignInDialogs()
{
    // An empty list is a normal result. Callers take value(0), which is then a null pointer.
    QList<prompts::SignInDialog *> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<prompts::SignInDialog *>(w); dialog && dialog->isVisible()) open.append(dialog);
    return open;
}

// Answers each sign-in dialog once it is on screen.
class SignInAnswerer : public QObject {
public:
    using Act = std::function<void(prompts::SignInDialog *)>;
    // The dialog opens while the test is still waiting for its page, so the answer has to come
    // from a timer. The object must therefore exist before the load starts, and it stops answering
    // when it goes out of scope at the end of the case.
    explicit SignInAnswerer(Act act) : m_act(std::move(act))
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Takes one dialog per tick. The action has to close it; a dialog left open would be
            // counted and answered again 20 ms later.
            if (auto *dialog = openSignInDialogs().value(0)) {
                // Counted before the action runs, so the action sees 1 at the first dialog and 2
                // at the second. The refused sign-in chooses its password by that.
                ++answered;
                m_act(dialog);
            }
        });
        m_timer.start();
    }
    int answered = 0;

private:
    Act m_act;
    QTimer m_timer;
};

// Fills in the dialog and accepts it, which also closes it; SignInAnswerer depends on that.
void signIn(prompts::SignInDialog *dialog, const QString &user, const QString &password)
{
    dialog->userNameEdit()->setText(user);
    dialog->passwordEdit()->setText(password);
    dialog->accept();
}

// Set in main() before the tests run: the documents folder of the temporary home, where downloads
// are expected to arrive.
QString g_documents;

// The fixture's icon is filled with this one colour, so a single pixel of the drawn icon is enough
// to recognise it.
const QColor IconColour(0x1e, 0x88, 0xe5);

// Registers the fixture's service worker (once per origin) and runs then (a function of its registration).
QString withWorker(const QString &then)
{
    // The registration is handed on only once serviceWorker.ready resolves, so there is an active
    // worker to show notifications or to receive messages. The closing 1 gives the script a plain
    // result in place of a promise.
    return u"navigator.serviceWorker.register('/worker.js').then(() => navigator.serviceWorker.ready).then("_s + then +
           u"); 1"_s;
}

} // namespace

// Lets the enum be stored in a QVariant, as the data column and QFETCH do.
Q_DECLARE_METATYPE(Behaviour)

class TestPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void behaviour_data();
    void behaviour();

private:
    bool load(const QUrl &url);
    // Runs script in page (the main page when null) and gives its result.
    QVariant evaluate(const QString &script, QWebEnginePage *page = nullptr);
    // An empty text when the document has no body yet, so it can be polled while a page is
    // loading.
    QString bodyText() { return evaluate(u"document.body ? document.body.innerText : ''"_s).toString(); }
    // Clicks the middle of the page once it titled itself "hazır" on seeing the mouse move over it.
    bool clickPage();
    // The pop-up of the notice with this identifier while it is on screen and not leaving.
    notify::NotificationWindow *livePopup(const QString &id) const;
    // The pop-ups with this title on screen and not leaving, oldest first.
    QList<notify::NotificationWindow *> livePopupsTitled(const QString &title) const;
    // What the page recorded of its notifications' events (window.events).
    QStringList pageEvents()
    {
        // The page joins its events with commas, and they are split again here, so an event name
        // must not contain a comma. Without any event the list holds one empty string, which no
        // contains() check matches.
        return evaluate(u"(window.events || []).join(',')"_s).toStringList().value(0).split(u',');
    }

    QTemporaryDir m_documents; // the profile's storage
    TestPageServer m_server;
    TestPageServer m_other; // a second origin, for frames of another site
    QWebEngineProfile *m_profile = nullptr;
    // Parent of the prompts, the router, the bridge and the pop-up manager, which all go with it.
    // cleanupTestCase() resets it before the profile is deleted.
    std::unique_ptr<FakeHost> m_host;
    windows::ChildWindowRouter *m_router = nullptr;
    prompts::MediaPrompts *m_media = nullptr;
    // Collected for the whole run; the frame row clears it before loading, so that it reads only
    // its own messages.
    QList<std::pair<QString, QString>> m_console; // message, source
    fakes::FakeDesktop m_desktop;
    BridgeHost m_bridgeHost;
    notify::PopupManager *m_notifications = nullptr;
    notify::NoticeBridge *m_bridge = nullptr;
    browser::WebNotifications *m_webNotifications = nullptr;
};

void TestPages::initTestCase()
{
    // One reply serves three paths. The engine remembers a sign-in for its realm, so the rows for
    // the refused and the cancelled question give their copy a realm of its own before loading;
    // otherwise the first row's answer could be sent without a question.
    TestPageServer::Reply basic = TestPageServer::html("<html><body>basic içeride</body></html>");
    basic.authScheme = "Basic";
    basic.realm = "Destek";
    basic.user = "ayse";
    basic.password = "gizli1";
    m_server.replies["/basic"] = basic;
    m_server.replies["/basic-cancel"] = basic;
    m_server.replies["/basic-refused"] = basic;
    TestPageServer::Reply digest = TestPageServer::html("<html><body>digest içeride</body></html>");
    digest.authScheme = "Digest";
    digest.realm = "Destek Digest";
    digest.user = "mehmet";
    digest.password = "parola2";
    m_server.replies["/digest"] = digest;
    // Both paths share one realm, so a single answer has to cover the second path as well.
    TestPageServer::Reply api = TestPageServer::html("tamam");
    api.authScheme = "Basic";
    api.realm = "Arka";
    api.user = "zeynep";
    api.password = "gizli3";
    m_server.replies["/api/poll"] = api;
    m_server.replies["/api/other"] = api;
    // A help-desk page that polls its server in the background, as pages of the web app do.
    m_server.pages["/poller"] = "<html><body>panel<script>window.statuses = [];"
                                "function poll() { fetch('/api/poll').then(r => r.status, () => 0)"
                                ".then(s => { statuses.push(s); setTimeout(poll, 100); }); } poll();"
                                "</script></body></html>";
    // The permission is read by a script in the head, while the page is still being parsed. A
    // grant that arrived only after loading would be too late for it.
    m_server.pages["/permission"] =
        "<html><head><script>window.firstPermission = Notification.permission;</script></head><body>p</body></html>";
    // The button fills the window, so a click in the middle always hits it. Its title goes from
    // "hazır" (mouse seen) to "yazıldı" (text written), or to the name of the error. The condition
    // keeps a later mouse move from overwriting the final title.
    m_server.pages["/copy"] =
        "<html><body style=\"margin:0\"><button id=b style=\"width:100vw;height:100vh\" "
        "onpointermove=\"if (document.title !== 'yazıldı') document.title = 'hazır'\" "
        "onclick=\"navigator.clipboard.writeText('panoya yazıldı').then(() => "
        "document.title = 'yazıldı', e => document.title = e.name)\">kopyala</button></body></html>";
    m_server.pages["/reload"] = "<html><body>yeniden</body></html>";
    TestPageServer::Reply missing = TestPageServer::html("<html><body><h1>Sunucunun kendi sayfası</h1></body></html>");
    m_server.replies["/missing"] = missing;
    m_server.notFound = "<html><body><h1>Sunucunun kendi sayfasi</h1></body></html>";
    m_server.pages["/media"] = "<html><body>m</body></html>";
    m_server.pages["/opener"] = "<html><body>opener</body></html>";
    m_server.pages["/titled"] = "<html><head><title>Talep 4711</title></head><body>t</body></html>";
    // The attachment disposition turns opening this address into a download under the given file
    // name.
    TestPageServer::Reply file;
    file.body = "rapor içeriği";
    file.contentType = "text/plain";
    file.disposition = "attachment; filename=\"rapor.txt\"";
    m_server.replies["/file"] = file;
    // Written in the same form as a real notice, but by a page of the second server. Only the
    // source of the console message tells them apart.
    m_other.pages["/widget"] = "<html><body><script>console.log(JSON.stringify({ntype: 2, ntitle: 'Sahte', "
                               "nmsg: 'Reklam: tıklayın'}));</script></body></html>";
    // Logs a notice of its own and then embeds the other server's page. The two servers have
    // different ports, which makes them different origins.
    m_server.pages["/framed"] = "<html><body><script>console.log(JSON.stringify({ntype: 2, ntitle: 'Gerçek', "
                                "nmsg: 'Ayşe: Merhaba'}));</script><iframe src=\"" +
                                m_other.url("/widget").toString().toUtf8() + "\"></iframe></body></html>";

    m_server.pages["/notify"] = "<html><body>n</body></html>";
    // Any input marks a draft, and only then does the page object to being left, so one page
    // serves both halves of the test. The text area fills the window, so a click in the middle
    // puts the cursor into it.
    m_server.pages["/draft"] =
        "<html><body style=\"margin:0\"><textarea id=t style=\"width:100vw;height:100vh\" "
        "onpointermove=\"document.title = 'hazır'\" oninput=\"window.draft = true\"></textarea><script>"
        "window.addEventListener('beforeunload', e => { if (window.draft) { e.preventDefault(); "
        "e.returnValue = ''; } });</script></body></html>";
    TestPageServer::Reply worker;
    // The worker shows what a page posts to it, and tells the pages of each click with its action.
    worker.body = "self.addEventListener('notificationclose', () => {});"
                  "self.addEventListener('message', (e) => e.waitUntil("
                  "  self.registration.showNotification(e.data.title, e.data.options)));"
                  "self.addEventListener('notificationclick', (e) => e.waitUntil("
                  "  self.clients.matchAll({type: 'window', includeUncontrolled: true}).then((all) =>"
                  "    all.forEach((c) => c.postMessage(e.action ? 'action:' + e.action : 'click')))));";
    // Browsers refuse to register a service worker whose script does not come with a JavaScript
    // type.
    worker.contentType = "text/javascript";
    m_server.replies["/worker.js"] = worker;
    m_server.pages["/chat"] = "<html><head><title>Sohbet</title></head><body>sohbet</body></html>";
    QImage icon(32, 32, QImage::Format_RGB32);
    icon.fill(IconColour);
    QBuffer png;
    QVERIFY(png.open(QIODevice::WriteOnly) && icon.save(&png, "PNG"));
    TestPageServer::Reply iconReply;
    iconReply.body = png.data();
    iconReply.contentType = "image/png";
    m_server.replies["/icon.png"] = iconReply;

    // The test object is its parent, but cleanupTestCase() deletes it explicitly, after the last
    // page.
    m_profile = new QWebEngineProfile(u"pages-test"_s, this);
    m_profile->setPersistentStoragePath(m_documents.path() + u"/profile"_s);
    m_profile->setCachePath(m_documents.path() + u"/cache"_s);
    m_host = std::make_unique<FakeHost>(m_profile);
    // The web notifications as the program wires them: engine, bridge, pop-ups.
    m_desktop.setWorkArea(QSize(1920, 1040));
    m_notifications = new notify::PopupManager(m_desktop, m_host.get());
    // The pop-ups' clock stands still unless a test calls animationTick(). So none runs out while
    // a test waits for the page, and half a minute can pass in a short loop.
    m_notifications->setManualTicks(true);
    m_bridge = new notify::NoticeBridge(&m_bridgeHost, m_notifications, m_host.get());
    m_webNotifications = new browser::WebNotifications(m_profile, m_host.get());
    m_webNotifications->setDevTools(new browser::DevToolsChannel(m_profile, m_host.get()));
    // These connections close the circle. A notification shown by the engine becomes a pop-up, and
    // one closed by the page takes its pop-up away. In the other direction, a dismissed pop-up
    // closes the engine's notification, and a click is passed on with the number of its action.
    connect(m_webNotifications, &browser::WebNotifications::shown, m_bridge,
            [this](const browser::ShownWebNotification &n) {
                m_bridge->onWebNotification(app::NoticeRouting::webNotice(n, nullptr));
            });
    connect(m_webNotifications, &browser::WebNotifications::closed, m_bridge,
            &notify::NoticeBridge::onWebNotificationClosed);
    connect(m_bridge, &notify::NoticeBridge::webNotificationDismissed, m_webNotifications,
            &browser::WebNotifications::close);
    connect(m_bridge, &notify::NoticeBridge::noticeClicked, m_webNotifications,
            [this](const notify::ShownNotice &notice, int action) {
                m_webNotifications->click(notice.webNotification, action);
            });
    // Owned by the host window, like the other helpers made without a member here, so nothing has
    // to delete them separately.
    new prompts::SignInPrompts(m_profile, m_host.get(), m_host.get());
    m_media = new prompts::MediaPrompts(m_host.get(), {}, m_host.get());
    // Pages of this origin are to find the notification permission granted without a question; the
    // permission row checks just that.
    m_media->setNotificationOrigin(m_server.url("/"));
    m_media->attach(m_host->page);
    m_router = new windows::ChildWindowRouter(m_host.get(), m_host.get());
    m_router->attachMainPage(m_host->page);
    new downloads::DownloadDispatcher(m_profile, m_host.get(), {}, m_documents.path() + u"/staging"_s, m_host.get());
    new tools::PageKeys(nullptr, m_host.get());
    // The source is kept beside the message, as the frame row decides by it who wrote a notice.
    connect(m_host->page, &browser::BrowserPage::consoleMessage, this,
            [this](int, const QString &message, int, const QString &source) {
                m_console.append({message, source});
            });
    m_host->show();
    // Mouse, keyboard and clipboard rows need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
}

void TestPages::cleanupTestCase()
{
    m_host.reset();
    // Every page goes before its profile: the windows the pages opened on their own, and the pages whose
    // deletion was only posted (a renderer's end hands its pages over so).
    QList<QPointer<QWidget>> windows;
    // The list is made before anything is deleted, and with guarded pointers, because deleting one
    // window may take another one with it.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->findChild<QWebEngineView *>()) windows.append(w);
    for (const QPointer<QWidget> &w : std::as_const(windows))
        delete w.data();
    // No event loop runs after this point, so deletions that were only posted are carried out
    // here, before the profile goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_profile;
}

bool TestPages::load(const QUrl &url)
{
    // The spy exists before the load starts, so the signal cannot be missed. The result says that
    // a load has ended within 20 seconds, not that it succeeded; each row then checks the page's
    // content itself.
    QSignalSpy spy(m_host->page, &QWebEnginePage::loadFinished);
    m_host->page->load(url);
    return spy.wait(20000);
}

QVariant TestPages::evaluate(const QString &script, QWebEnginePage *page)
{
    // Shared with the callback, which may still arrive after the time-out below has returned. The
    // copy held by the lambda keeps the storage alive until then.
    auto result = std::make_shared<std::optional<QVariant>>();
    (page ? page : m_host->page)->runJavaScript(script, [result](const QVariant &v) { *result = v; });
    // An invalid QVariant after 10 seconds. It turns into an empty string or false, so the
    // caller's check fails or tries again.
    if (!QTest::qWaitFor([&] { return result->has_value(); }, 10000)) return {};
    return **result;
}

bool TestPages::clickPage()
{
    // A web view does not take input itself; its focus proxy is the widget that hands mouse and
    // keys to the engine.
    QWidget *input = m_host->view->focusProxy();
    if (!input) return false;
    // The page writes to the clipboard only while its window is the active one.
    m_host->activateWindow();
    if (!QTest::qWaitForWindowActive(m_host.get())) return false;
    // The page takes the click once it has seen the mouse move over it.
    int moves = 0;
    if (!QTest::qWaitFor(
            [&] {
                // The position alternates between the centre and one pixel beside it. Sending the
                // same point again would be no movement, and the page would get no event.
                moveMouseOver(input, input->rect().center() + QPoint(moves++ % 2, 0));
                return m_host->page->title() == u"hazır"_s;
            },
            10000))
        return false;
    // A real click, not one made by script: the engine counts only that as an action of the user,
    // which clipboard writes and the question on leaving depend on.
    QTest::mouseClick(input, Qt::LeftButton, {}, input->rect().center());
    return true;
}

notify::NotificationWindow *TestPages::livePopup(const QString &id) const
{
    // A pop-up that is shrinking or closed no longer counts, although the manager may still list
    // it. A notice that waits in the queue has no pop-up, so the result is null for it too.
    for (notify::NotificationWindow *popup : m_notifications->popups())
        if (popup->notice().id == id && popup->state() != notify::NotificationWindow::State::Shrinking &&
            popup->state() != notify::NotificationWindow::State::Closed)
            return popup;
    return nullptr;
}

QList<notify::NotificationWindow *> TestPages::livePopupsTitled(const QString &title) const
{
    QList<notify::NotificationWindow *> found;
    // Asking livePopup() for the same notice applies its rule for pop-ups on their way out, so
    // both helpers agree on what counts as live.
    for (notify::NotificationWindow *popup : m_notifications->popups())
        if (popup->notice().title == title && livePopup(popup->notice().id) == popup) found.append(popup);
    return found;
}

void TestPages::behaviour_data()
{
    // All rows run on one fixture in this order, and what a row leaves behind meets the next. The
    // rows that count pop-ups need the earlier ones to have cleared theirs.
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addRow("basic sign-in") << Behaviour::BasicSignIn;
    QTest::addRow("digest sign-in") << Behaviour::DigestSignIn;
    QTest::addRow("refused sign-in asks again") << Behaviour::RefusedSignInAsksAgain;
    QTest::addRow("cancel shows the server's page") << Behaviour::CancelShowsServerPage;
    QTest::addRow("a background sign-in keeps the notices") << Behaviour::BackgroundSignInKeepsNotices;
    QTest::addRow("notification permission at the first script") << Behaviour::NotificationPermissionAtFirstScript;
    QTest::addRow("clipboard write after a click") << Behaviour::ClipboardWriteAfterClick;
    QTest::addRow("F5 and Ctrl+R reload") << Behaviour::ReloadKeys;
    QTest::addRow("a server's own 404 page") << Behaviour::ServerErrorPageShown;
    QTest::addRow("media answer holds for the origin") << Behaviour::MediaAnswerHoldsForOrigin;
    QTest::addRow("plain window's caption") << Behaviour::PlainWindowCaption;
    QTest::addRow("plain window's download") << Behaviour::PlainWindowDownload;
    QTest::addRow("cross-origin frame's notice") << Behaviour::CrossOriginFrameNotice;
    QTest::addRow("a notification's tag replaces") << Behaviour::NotificationTagReplaces;
    QTest::addRow("a notification closed with its X") << Behaviour::NotificationClosedWithItsX;
    QTest::addRow("a service worker's notification closed with its X")
        << Behaviour::ServiceWorkerNotificationClosedWithItsX;
    QTest::addRow("a notification closed at once") << Behaviour::NotificationClosedAtOnce;
    QTest::addRow("a notification without arguments") << Behaviour::NotificationWithoutArguments;
    QTest::addRow("the notification API untouched") << Behaviour::NotificationApiUntouched;
    QTest::addRow("a notification that requires interaction stays") << Behaviour::NotificationRequiringInteractionStays;
    QTest::addRow("a service worker's silent notification") << Behaviour::ServiceWorkerNotificationSilent;
    QTest::addRow("untagged notifications stay apart") << Behaviour::UntaggedNotificationsStayApart;
    QTest::addRow("a pop-out's notification raises its window") << Behaviour::PopOutNotificationRaisesItsWindow;
    QTest::addRow("a notification's icon and actions") << Behaviour::NotificationIconAndActions;
    QTest::addRow("nginx's realm in UTF-8") << Behaviour::NginxUtf8Realm;
    QTest::addRow("nginx's realm in Latin-1") << Behaviour::NginxLatin1Realm;
    QTest::addRow("a digest realm in UTF-8") << Behaviour::DigestUtf8Realm;
    // Last: a page that was let go has unloaded its document.
    QTest::addRow("leaving asks the page") << Behaviour::LeavingAsksThePage;
}

void TestPages::behaviour()
{
    // A failed check leaves the function and so ends only its own row; the clean-up at the end of
    // that case is then skipped.
    QFETCH(Behaviour, behaviour);
    switch (behaviour) {
    case Behaviour::BasicSignIn: {
        QString realm;
        // The load does not finish before the question is answered, so the answerer has to be in
        // place first. A failed comparison inside the lambda leaves the lambda only, but it still
        // marks the row as failed.
        SignInAnswerer answer([&](prompts::SignInDialog *d) {
            realm = d->findChildren<QLabel *>().first()->text();
            QCOMPARE(d->windowTitle(), u"Oturum açın"_s);
            signIn(d, u"ayse"_s, u"gizli1"_s);
        });
        QVERIFY(load(m_server.url("/basic")));
        QTRY_COMPARE(bodyText(), u"basic içeride"_s);
        // Exactly one question: neither a second dialog after the right answer nor none at all.
        QCOMPARE(answer.answered, 1);
        QVERIFY(realm.contains(u"Destek"_s));
        QVERIFY(realm.contains(u"127.0.0.1"_s));
        QVERIFY(!m_server.authorization.contains("Basic Og=="));
        break;
    }
    case Behaviour::DigestSignIn: {
        SignInAnswerer answer([](prompts::SignInDialog *d) { signIn(d, u"mehmet"_s, u"parola2"_s); });
        QVERIFY(load(m_server.url("/digest")));
        QTRY_COMPARE(bodyText(), u"digest içeride"_s);
        QCOMPARE(answer.answered, 1);
        break;
    }
    case Behaviour::RefusedSignInAsksAgain: {
        // A new realm's server on its own path: the first answer is wrong, the second right.
        TestPageServer::Reply r = m_server.replies.value("/basic-refused");
        r.realm = "Yeniden";
        m_server.replies["/basic-refused"] = r;
        bool sawRefusedNote = false;
        // The lambda refers to the answerer it is given to. That works because it runs only from
        // the timer, when the object is complete. Its count is 1 at the first dialog, which gets
        // the wrong password, and 2 at the second.
        SignInAnswerer answer([&](prompts::SignInDialog *d) {
            // The note belongs to the repeated question and tells the user that the first answer
            // was refused.
            if (d->findChild<QLabel *>(u"refusedNote"_s)) sawRefusedNote = true;
            signIn(d, u"ayse"_s, answer.answered == 1 ? u"yanlış"_s : u"gizli1"_s);
        });
        QVERIFY(load(m_server.url("/basic-refused")));
        QTRY_COMPARE(bodyText(), u"basic içeride"_s);
        QCOMPARE(answer.answered, 2);
        QVERIFY(sawRefusedNote);
        break;
    }
    case Behaviour::CancelShowsServerPage: {
        TestPageServer::Reply r = m_server.replies.value("/basic-cancel");
        // A realm that no earlier row has signed in to, so the question is sure to come.
        r.realm = "Iptal";
        r.password = "başka";
        m_server.replies["/basic-cancel"] = r;
        SignInAnswerer answer([](prompts::SignInDialog *d) { d->reject(); });
        QVERIFY(load(m_server.url("/basic-cancel")));
        // After a refused question the page shows the body the server sent with its 401, not an
        // error page of the browser.
        QTRY_COMPARE(bodyText(), u"sunucunun 401 sayfasi"_s);
        QCOMPARE(answer.answered, 1);
        break;
    }
    case Behaviour::BackgroundSignInKeepsNotices: {
        // Only this row turns console messages into notices. The connection is kept so that it can
        // be cut at the end; otherwise the notices logged by the frame row would become pop-ups
        // too.
        const QMetaObject::Connection notices =
            connect(m_host->page, &browser::BrowserPage::consoleMessage, m_bridge, [this](int, const QString &message) {
                if (!notify::hasNoticeKeys(message)) return;
                if (const auto payload = notify::parseNoticePayload(message)) m_bridge->onPageNotice(*payload);
            });
        const auto popupWith = [this](const QString &text) {
            const QList<notify::NotificationWindow *> popups = m_notifications->popups();
            return std::any_of(popups.cbegin(), popups.cend(),
                               [&text](notify::NotificationWindow *p) { return p->notice().text == text; });
        };
        // The poller records the status of each answer, or 0 when the request failed altogether.
        const auto statuses = [this] { return evaluate(u"window.statuses.join(',')"_s).toString().split(u','); };
        QVERIFY(load(m_server.url("/poller")));
        prompts::SignInDialog *dialog = nullptr;
        // The assignment is part of the condition: each try looks again and leaves the dialog in
        // the variable once there is one. The extra parentheses mark it as intended.
        QTRY_VERIFY((dialog = openSignInDialogs().value(0)));
        // While the question waits the page goes on: its requests are refused, its notices become pop-ups,
        // and the refused requests ask no second question.
        for (int n = 1; n <= 3; ++n) {
            const QString text = u"Soru bekliyor %1"_s.arg(n);
            evaluate(u"console.log(JSON.stringify({ntype: 0, ntitle: 'Arka plan', nmsg: '%1'})); 1"_s.arg(text));
            QTRY_VERIFY(popupWith(text));
        }
        // The page polls about every 100 ms, so three refusals show that it really went on while
        // the question was open.
        QTRY_VERIFY(statuses().count(u"401"_s) >= 3);
        QCOMPARE(openSignInDialogs().size(), 1);
        QCOMPARE(bodyText(), u"panel"_s);
        signIn(dialog, u"zeynep"_s, u"gizli3"_s);
        // With the right answer the same poller gets through, without the page being loaded again.
        QTRY_VERIFY(statuses().count(u"200"_s) >= 3);
        // The answer holds for the realm's other requests, without a question.
        evaluate(u"fetch('/api/other').then(r => r.text()).then(t => document.title = 'other ' + t); 1"_s);
        QTRY_COMPARE(m_host->page->title(), u"other tamam"_s);
        QVERIFY(openSignInDialogs().isEmpty());
        // Basic authentication sends user and password joined by a colon in Base64. The server
        // must have received exactly the pair typed into the dialog.
        QVERIFY(m_server.authorization.contains("Basic " + QByteArray("zeynep:gizli3").toBase64()));
        disconnect(notices);
        // Leaves the poller's page, whose requests would otherwise go on during the following
        // rows.
        QVERIFY(load(QUrl(u"about:blank"_s)));
        // Gone before the rows that count pop-ups: the manager's ticks are driven here.
        m_notifications->clearQueue();
        // The comma expression moves the animation on by one tick at each try and then compares
        // the count. Without ticks the cleared pop-ups would never finish leaving.
        QTRY_COMPARE((m_notifications->animationTick(), m_notifications->popupCount()), 0);
        break;
    }
    case Behaviour::NotificationPermissionAtFirstScript:
        QVERIFY(load(m_server.url("/permission")));
        // The value the page stored while loading, not the permission as it is now.
        QCOMPARE(evaluate(u"window.firstPermission"_s).toString(), u"granted"_s);
        break;
    case Behaviour::ClipboardWriteAfterClick: {
        QVERIFY(load(m_server.url("/copy")));
        QVERIFY(clickPage());
        // The title changes only when the promise of the write is fulfilled; a refusal would show
        // the name of the error here.
        QTRY_COMPARE(m_host->page->title(), u"yazıldı"_s);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"panoya yazıldı"_s);
        // Reading stays refused, without a question.
        evaluate(
            u"navigator.clipboard.readText().then(() => document.title = 'okundu', e => document.title = e.name); 1"_s);
        QTRY_COMPARE(m_host->page->title(), u"NotAllowedError"_s);
        break;
    }
    case Behaviour::ReloadKeys: {
        QVERIFY(load(m_server.url("/reload")));
        // Counts what the server was asked for, so a page merely shown again without a request
        // would not pass as a reload.
        const auto count = [this] { return m_server.requested.count("/reload"); };
        const int before = count();
        QSignalSpy loads(m_host->page, &QWebEnginePage::loadFinished);
        // The keys go to the widget that has the engine's input, as a user's would, so the
        // shortcut has to work while the page has the focus.
        QTest::keyClick(m_host->view->focusProxy(), Qt::Key_F5);
        QVERIFY(loads.wait(10000));
        QCOMPARE(count(), before + 1);
        QTest::keyClick(m_host->view->focusProxy(), Qt::Key_R, Qt::ControlModifier);
        // wait() looks for a further signal, so the load that F5 caused cannot be taken for this
        // one.
        QVERIFY(loads.wait(10000));
        QCOMPARE(count(), before + 2);
        break;
    }
    case Behaviour::ServerErrorPageShown:
        // The server knows no such path and answers with its notFound page. The text must be the
        // server's own and not that of a built-in error page.
        QVERIFY(load(m_server.url("/nothing-here")));
        QTRY_COMPARE(bodyText(), u"Sunucunun kendi sayfasi"_s);
        break;
    case Behaviour::MediaAnswerHoldsForOrigin: {
        m_host->page->settings()->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, true);
        QVERIFY(load(m_server.url("/media")));
        // Counts the questions, which is the real subject here: a second request from the same
        // origin must not add one.
        int asked = 0;
        QTimer yes;
        connect(&yes, &QTimer::timeout, this, [&] {
            // Says Yes to the permission box while the test waits below for the page's title.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                ++asked;
                box->button(QMessageBox::Yes)->click();
            }
        });
        yes.start(20);
        // Each call titles the page with its number and its outcome.
        const auto ask = [this](int n) {
            evaluate(u"navigator.mediaDevices.getUserMedia({video: true}).then(s => { "
                     "s.getTracks().forEach(t => t.stop()); document.title = '%1 ok'; }, "
                     "e => document.title = '%1 ' + e.name); 1"_s.arg(n));
        };
        // The number in the title separates the calls: "1 ok", still there from the first, cannot
        // pass for the result of the second.
        ask(1);
        QTRY_COMPARE_WITH_TIMEOUT(m_host->page->title(), u"1 ok"_s, 20000);
        QCOMPARE(asked, 1);
        ask(2);
        QTRY_COMPARE_WITH_TIMEOUT(m_host->page->title(), u"2 ok"_s, 20000);
        // Still one question: the answer was kept for the origin.
        QCOMPARE(asked, 1);
        // A document of another origin is asked again.
        QVERIFY(load(QUrl(u"http://localhost:%1/media"_s.arg(m_server.serverPort()))));
        ask(3);
        QTRY_COMPARE_WITH_TIMEOUT(m_host->page->title(), u"3 ok"_s, 20000);
        // The same server under another host name is another origin, so the count goes from 1 to
        // 2.
        QCOMPARE(asked, 2);
        break;
    }
    case Behaviour::PlainWindowCaption: {
        QVERIFY(load(m_server.url("/opener")));
        evaluate(u"window.open('/titled', 'talep', 'width=400,height=300'); 1"_s);
        windows::PlainBrowserWindow *plain = nullptr;
        // The router makes the window as a child of the host, so it can be found there. The search
        // is repeated because the engine asks for the window asynchronously.
        QTRY_VERIFY((plain = m_host->findChild<windows::PlainBrowserWindow *>()) != nullptr);
        QTRY_COMPARE(plain->windowTitle(), u"Talep 4711"_s);
        plain->close();
        // Waits until the window object is gone, not just hidden, as the later pop-out row
        // searches the host for a window of the same type.
        QTRY_VERIFY(!m_host->findChild<windows::PlainBrowserWindow *>());
        break;
    }
    case Behaviour::PlainWindowDownload: {
        QVERIFY(load(m_server.url("/opener")));
        evaluate(u"window.open('/file', 'dosya', 'width=400,height=300'); 1"_s);
        // The name comes from the server's disposition header, and the folder is the documents
        // folder set up in main().
        const QString saved = g_documents + u"/rapor.txt"_s;
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(saved), 20000);
        const auto content = [&saved] {
            QFile f(saved);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // The file may exist before all of it is written, so the content is retried and not read
        // just once.
        QTRY_COMPARE(content(), QByteArray("rapor içeriği"));
        break;
    }
    case Behaviour::CrossOriginFrameNotice: {
        m_console.clear();
        QVERIFY(load(m_server.url("/framed")));
        QString ownSource, frameSource;
        // The lambda goes through all messages at each try, until both notices have been logged.
        // They come from two documents, so their order is not relied on.
        QTRY_VERIFY([&] {
            for (const auto &[message, source] : std::as_const(m_console)) {
                if (message.contains(u"Gerçek"_s)) ownSource = source;
                if (message.contains(u"Sahte"_s)) frameSource = source;
            }
            return !ownSource.isEmpty() && !frameSource.isEmpty();
        }());
        // Without a list of further sources only the home page's own origin may raise notices, so
        // the embedded frame is turned down.
        const notify::NoticeSources homeOnly(m_server.url("/"), QString());
        QVERIFY(homeOnly.accepts(QUrl(ownSource)));
        QVERIFY(!homeOnly.accepts(QUrl(frameSource)));
        // The list is separated by commas, and spaces around an entry must not matter. The second
        // entry is the frame's origin, so the same message is now accepted.
        const notify::NoticeSources listed(m_server.url("/"), u" https://elsewhere.example, "_s + m_other.origin());
        QVERIFY(listed.accepts(QUrl(frameSource)));
        break;
    }
    case Behaviour::NotificationTagReplaces: {
        QVERIFY(load(m_server.url("/notify")));
        evaluate(u"window.events = []; window.a = new Notification('Birinci', {body: 'ilk', tag: 'yer'}); "
                 "a.onclick = () => events.push('a-click'); a.onshow = () => events.push('a-show'); 1"_s);
        QTRY_VERIFY(pageEvents().contains(u"a-show"_s));
        // The pop-up's notice carries the notification's tag as its identifier, which is how the
        // rows with tags find theirs.
        QVERIFY(livePopup(u"yer"_s));
        evaluate(u"window.b = new Notification('İkinci', {body: 'yeni', tag: 'yer'}); "
                 "b.onclick = () => events.push('b-click'); b.onshow = () => events.push('b-show'); 1"_s);
        QTRY_VERIFY(pageEvents().contains(u"b-show"_s));
        notify::NotificationWindow *popup = nullptr;
        // Waits for the content as well, because the identifier is the same before and after the
        // replacement.
        QTRY_VERIFY((popup = livePopup(u"yer"_s)) && popup->notice().title == u"İkinci"_s);
        QCOMPARE(popup->notice().text, u"yeni"_s);
        QCOMPARE(popup->titleLabel()->text(), u"İkinci"_s);
        QCOMPARE(popup->textLabel()->text(), u"yeni"_s);
        // The second notification has taken over the first one's pop-up; a second pop-up would
        // make this 2.
        QCOMPARE(m_notifications->popupCount(), 1);
        popup->onTextClicked();
        QTRY_VERIFY(pageEvents().contains(u"b-click"_s));
        // Checked after the new one's click has arrived, when a click sent to the replaced
        // notification would have shown up too.
        QVERIFY(!pageEvents().contains(u"a-click"_s));
        m_notifications->clearQueue();
        break;
    }
    case Behaviour::NotificationClosedWithItsX: {
        QVERIFY(load(m_server.url("/notify")));
        evaluate(u"window.events = []; window.c = new Notification('Kapanacak', {tag: 'x'}); "
                 "c.onshow = () => events.push('show'); c.onclose = () => events.push('close'); 1"_s);
        QTRY_VERIFY(pageEvents().contains(u"show"_s));
        notify::NotificationWindow *popup = nullptr;
        QTRY_VERIFY((popup = livePopup(u"x"_s)));
        // From the X the way leads through the bridge to the engine, and the page hears of it as
        // its close event.
        popup->onCloseClicked();
        QTRY_VERIFY(pageEvents().contains(u"close"_s));
        break;
    }
    case Behaviour::ServiceWorkerNotificationClosedWithItsX: {
        QVERIFY(load(m_server.url("/notify")));
        evaluate(u"navigator.serviceWorker.register('/worker.js').then(() => navigator.serviceWorker.ready)"
                 ".then(r => r.showNotification('Hizmet', {body: 'işçi', tag: 'sw'})); 1"_s);
        // A page gets no close event for a notification shown through a service worker, so it asks
        // the registration for its list. The title returned may still be that of the previous
        // question; since each try asks anew, the comparison gets there in the end.
        const auto listed = [this] {
            evaluate(u"navigator.serviceWorker.ready.then(r => r.getNotifications())"
                     ".then(list => document.title = 'listed ' + list.length); 1"_s);
            return m_host->page->title();
        };
        notify::NotificationWindow *popup = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((popup = livePopup(u"sw"_s)), 20000);
        QTRY_COMPARE(listed(), u"listed 1"_s);
        popup->onCloseClicked();
        // The engine must have let go of the notification too; a pop-up that merely disappeared
        // would leave the count at 1.
        QTRY_COMPARE(listed(), u"listed 0"_s);
        break;
    }
    case Behaviour::NotificationClosedAtOnce: {
        QVERIFY(load(m_server.url("/notify")));
        // The queue holds the first one (a screen without room for a pop-up): a page's close() takes a
        // waiting notice away too.
        m_desktop.setWorkArea(QSize(0, 0));
        // Makes the manager take up the new work area. The same is needed after the size is put
        // back.
        m_notifications->relayout();
        // The page closes the notification as soon as it hears that it was shown. That event comes
        // although the notice is still waiting and has no pop-up.
        evaluate(u"window.events = []; const q = new Notification('Bekleyen', {tag: 'sıra'}); "
                 "q.onshow = () => { events.push('q-show'); q.close(); }; 1"_s);
        QTRY_VERIFY(pageEvents().contains(u"q-show"_s));
        QTRY_VERIFY(!m_notifications->findQueued(u"sıra"_s));
        m_desktop.setWorkArea(QSize(1920, 1040));
        m_notifications->relayout();
        // The first is closed in the same breath as it is made. The second is the marker: once its
        // pop-up is there, the engine has dealt with both, and the absence of the first means
        // something.
        evaluate(u"new Notification('Hemen', {tag: 'hemen'}).close(); "
                 "new Notification('Sonra', {tag: 'sonra'}).onshow = () => events.push('sonra-show'); 1"_s);
        QTRY_VERIFY(pageEvents().contains(u"sonra-show"_s));
        QTRY_VERIFY(livePopup(u"sonra"_s));
        QTRY_VERIFY(!livePopup(u"hemen"_s) && !m_notifications->findQueued(u"hemen"_s));
        m_notifications->clearQueue();
        break;
    }
    case Behaviour::NotificationWithoutArguments:
        QVERIFY(load(m_server.url("/notify")));
        // The constructor requires a title. The standard error must reach the page, so its scripts
        // can rely on the usual behaviour.
        QCOMPARE(evaluate(u"(() => { try { new Notification(); return 'made'; } catch (e) { "
                          "return e instanceof TypeError ? 'TypeError' : String(e); } })()"_s)
                     .toString(),
                 u"TypeError"_s);
        break;
    case Behaviour::NotificationApiUntouched: {
        QVERIFY(load(m_server.url("/notify")));
        QSignalSpy shown(m_webNotifications, &browser::WebNotifications::shown);
        // Body, tag and silent are inherited through the prototype of the options, and only lang
        // is the object's own. Code that copied only own properties would lose the other three.
        const QVariantList seen =
            evaluate(u"(() => { const options = Object.create({body: 'miras', tag: 'sessiz', silent: true});"
                     " options.lang = 'tr'; const n = new Notification('Sessiz', options);"
                     " const loud = new Notification('Sesli', {tag: 'sesli', lang: 'tr'});"
                     " return [n.constructor === Notification, Object.getPrototypeOf(n) === Notification.prototype,"
                     " n.body, n.tag, n.lang, n.silent, loud.silent, loud.lang, Notification.permission]; })()"_s)
                .toList();
        // The objects must also be genuine: constructor and prototype are the engine's. The second
        // notification leaves silent unset and has to report false.
        QCOMPARE(seen,
                 (QVariantList{true, true, u"miras"_s, u"sessiz"_s, u"tr"_s, true, false, u"tr"_s, u"granted"_s}));
        QTRY_COMPARE(shown.size(), 2);
        for (const QList<QVariant> &args : std::as_const(shown)) {
            const auto n = args.at(0).value<browser::ShownWebNotification>();
            // One of the two was silent and the other not, and each must arrive on the program's
            // side with its own setting.
            QCOMPARE(n.silent, n.tag == u"sessiz"_s);
        }
        m_notifications->clearQueue();
        break;
    }
    case Behaviour::LeavingAsksThePage: {
        // Without a draft the page lets go without a question.
        QVERIFY(load(m_server.url("/draft")));
        QSignalSpy allowed(m_host->page, &browser::BrowserPage::closeAllowed);
        QSignalSpy refused(m_host->page, &browser::BrowserPage::closeRefused);
        QSignalSpy asked(m_host->page, &browser::BrowserPage::leaveQuestionAsked);
        m_host->page->askToClose();
        QVERIFY(allowed.wait(10000));
        QCOMPARE(asked.size(), 0);
        // With an unsent draft the user is asked: first stays, then leaves.
        QVERIFY(load(m_server.url("/draft")));
        // The click is needed for more than the cursor: Chromium asks about leaving only on pages
        // the user has interacted with.
        QVERIFY(clickPage());
        QWidget *input = m_host->view->focusProxy();
        QTest::keyClicks(input, u"yanit"_s);
        // Makes sure that the page has taken the typing as a draft before it is asked to close.
        QTRY_VERIFY(evaluate(u"window.draft === true"_s).toBool());
        // The timer's lambda holds this by reference, so changing the text further down changes
        // which button is pressed next.
        QString answer = u"Kal"_s;
        QTimer answering;
        connect(&answering, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Other boxes are left alone; only the question with exactly this text is answered, by
            // the button's caption.
            if (!box || box->text() != browser::BrowserPage::leaveQuestion()) return;
            for (QAbstractButton *b : box->buttons())
                if (b->text() == answer) b->click();
        });
        answering.start(20);
        allowed.clear();
        m_host->page->askToClose();
        // The user stays, so the page reports a refusal, and allowed remains empty since it was
        // cleared.
        QVERIFY(refused.wait(10000));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(allowed.size(), 0);
        // The user stays and types on, then leaves.
        answer = u"Ayrıl"_s;
        // The question took the focus away, and the click gives it back to the text area. The page
        // must still be usable after the refused attempt.
        QTest::mouseClick(input, Qt::LeftButton, {}, input->rect().center());
        QTest::keyClicks(input, u" devam"_s);
        QTRY_VERIFY(evaluate(u"document.getElementById('t').value.endsWith('devam')"_s).toBool());
        m_host->page->askToClose();
        QVERIFY(allowed.wait(10000));
        QCOMPARE(asked.size(), 2);
        // Still the one refusal from before: the second attempt went through.
        QCOMPARE(refused.size(), 1);
        break;
    }
    case Behaviour::NotificationRequiringInteractionStays: {
        QVERIFY(load(m_server.url("/notify")));
        // One notification made by the page and one shown through the worker require interaction.
        // The third does not, and shows that time really passes for the pop-ups.
        evaluate(
            u"new Notification('Bekliyor', {tag: 'kalıcı', requireInteraction: true}); "
            "new Notification('Geçici', {tag: 'geçici'}); "_s +
            withWorker(u"r => r.showNotification('Hizmet bekliyor', {tag: 'kalıcı-sw', requireInteraction: true})"_s));
        QTRY_VERIFY_WITH_TIMEOUT(livePopup(u"kalıcı"_s) && livePopup(u"geçici"_s) && livePopup(u"kalıcı-sw"_s), 20000);
        // Twice the time of an ordinary one.
        for (int ms = 0; ms < 30000; ms += 20)
            m_notifications->animationTick();
        // The loop made 1500 ticks of 20 ms each, which is 30 seconds on the pop-ups' clock
        // without any real waiting.
        QVERIFY(!livePopup(u"geçici"_s));
        QVERIFY(livePopup(u"kalıcı"_s));
        QVERIFY(livePopup(u"kalıcı-sw"_s));
        // The shutdown's clear takes them away all the same.
        m_notifications->clearQueue();
        // No ticks are needed here: a pop-up that has begun to leave no longer counts as live.
        QVERIFY(!livePopup(u"kalıcı"_s) && !livePopup(u"kalıcı-sw"_s));
        break;
    }
    case Behaviour::ServiceWorkerNotificationSilent: {
        QVERIFY(load(m_server.url("/notify")));
        // The last sound of the rows before has been heard.
        QTRY_VERIFY(!m_bridge->soundPending());
        // The rows before have played sounds too, so the count is compared with its value at this
        // point and not with zero.
        const qsizetype before = m_desktop.played.size();
        // Shown by the worker itself, and by the page through the worker's registration.
        evaluate(
            withWorker(u"r => r.active.postMessage({title: 'Sessiz', options: {tag: 'sessiz-sw', silent: true}})"_s));
        evaluate(withWorker(u"r => r.showNotification('Sessiz de', {tag: 'sessiz-sayfa', silent: true})"_s));
        QTRY_VERIFY_WITH_TIMEOUT(livePopup(u"sessiz-sw"_s) && livePopup(u"sessiz-sayfa"_s), 20000);
        QCOMPARE(m_desktop.played.size(), before);
        evaluate(withWorker(u"r => r.active.postMessage({title: 'Sesli', options: {tag: 'sesli-sw'}})"_s));
        QTRY_VERIFY_WITH_TIMEOUT(livePopup(u"sesli-sw"_s), 20000);
        // The counterpart with sound: without it, the unchanged count above would also fit a setup
        // in which no sound was ever played.
        QCOMPARE(m_desktop.played.size(), before + 1);
        m_notifications->clearQueue();
        break;
    }
    case Behaviour::UntaggedNotificationsStayApart: {
        QVERIFY(load(m_server.url("/notify")));
        // Two customers who wrote the same.
        evaluate(u"window.events = []; for (const who of ['a', 'b']) { "
                 "const n = new Notification('Yeni Mesaj', {body: 'Merhaba'}); "
                 "n.onshow = () => events.push(who + '-show'); n.onclick = () => events.push(who + '-click'); } 1"_s);
        QTRY_VERIFY(pageEvents().contains(u"a-show"_s) && pageEvents().contains(u"b-show"_s));
        QList<notify::NotificationWindow *> popups;
        // Both must be on screen at once, the older first, so index 0 belongs to a and index 1 to
        // b.
        QTRY_COMPARE((popups = livePopupsTitled(u"Yeni Mesaj"_s)).size(), 2);
        popups.at(1)->onTextClicked();
        QTRY_VERIFY(pageEvents().contains(u"b-click"_s));
        // A click on the second must not reach the first, which would happen if the two shared an
        // identifier.
        QVERIFY(!pageEvents().contains(u"a-click"_s));
        popups.at(0)->onTextClicked();
        QTRY_VERIFY(pageEvents().contains(u"a-click"_s));
        break;
    }
    case Behaviour::PopOutNotificationRaisesItsWindow: {
        QVERIFY(load(m_server.url("/opener")));
        evaluate(u"window.open('/chat', 'sohbet', 'width=400,height=300'); 1"_s);
        windows::PlainBrowserWindow *chat = nullptr;
        QTRY_VERIFY((chat = m_host->findChild<windows::PlainBrowserWindow *>()) != nullptr);
        QTRY_COMPARE(chat->windowTitle(), u"Sohbet"_s);
        // The window has to be on screen before it is minimised, so that the change back can be
        // observed.
        QVERIFY(QTest::qWaitForWindowExposed(chat));
        chat->showMinimized();
        QTRY_VERIFY(chat->isMinimized());
        // Runs in the pop-out's page, so the notification belongs to that window and not to the
        // main one.
        evaluate(u"window.events = []; const n = new Notification('Ayşe', {body: 'Sohbette yeni mesaj'}); "
                 "n.onclick = () => { events.push('click'); window.focus(); }; 1"_s,
                 chat->page());
        notify::NotificationWindow *popup = nullptr;
        QTRY_VERIFY((popup = livePopupsTitled(u"Ayşe"_s).value(0)) != nullptr);
        popup->onTextClicked();
        QTRY_VERIFY(!chat->isMinimized() && chat->isActiveWindow());
        QTRY_COMPARE(evaluate(u"window.events.join()"_s, chat->page()).toString(), u"click"_s);
        // The same for one that it shows through its service worker's registration.
        chat->showMinimized();
        QTRY_VERIFY(chat->isMinimized());
        // This notification has no handler that calls window.focus(), as the click goes to the
        // worker. The program has to raise the window by itself.
        evaluate(withWorker(u"r => r.showNotification('Ayşe', {body: 'Hizmetten', tag: 'sohbet-sw'})"_s), chat->page());
        QTRY_VERIFY_WITH_TIMEOUT((popup = livePopup(u"sohbet-sw"_s)) != nullptr, 20000);
        popup->onTextClicked();
        QTRY_VERIFY(!chat->isMinimized() && chat->isActiveWindow());
        chat->close();
        // Waits for the window to be deleted, so its page is gone before the next row starts.
        QTRY_VERIFY(!m_host->findChild<windows::PlainBrowserWindow *>());
        break;
    }
    case Behaviour::NotificationIconAndActions: {
        QVERIFY(load(m_server.url("/notify")));
        // The worker answers a click with a message to its pages. It is collected in the same list
        // that the other rows use for events.
        evaluate(u"window.events = []; navigator.serviceWorker.onmessage = (e) => events.push(e.data); "_s +
                 withWorker(u"r => r.active.postMessage({title: 'Transfer', options: {body: 'Mehmet: bekliyor', "
                            "tag: 'eylem', icon: '/icon.png', actions: [{action: 'kabul', title: 'Kabul et'}, "
                            "{action: 'ret', title: 'Reddet'}]}})"_s));
        notify::NotificationWindow *popup = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((popup = livePopup(u"eylem"_s)) != nullptr, 20000);
        // The page's icon, at the left of the message.
        const QLabel *icon = popup->iconLabel();
        QVERIFY(!icon->isHidden());
        const QImage drawn = icon->pixmap().toImage();
        const QColor middle = drawn.pixelColor(drawn.rect().center());
        // Scaling and drawing may shift a channel slightly, so the differences of the three
        // channels together may come to 6.
        QVERIFY2(qAbs(middle.red() - IconColour.red()) + qAbs(middle.green() - IconColour.green()) +
                         qAbs(middle.blue() - IconColour.blue()) <=
                     6,
                 qPrintable(middle.name()));
        // Compares the edges and not just the positions, so an icon that overlaps the text would
        // fail.
        QVERIFY(icon->geometry().right() < popup->textLabel()->geometry().left());
        QStringList titles;
        for (const QAbstractButton *button : popup->actionButtons()) {
            titles.append(button->text());
            QVERIFY(button->geometry().top() > popup->textLabel()->geometry().bottom());
        }
        // The buttons stand in the order the page gave for its actions, which matters since a
        // click is passed on by number.
        QCOMPARE(titles, (QStringList{u"Kabul et"_s, u"Reddet"_s}));
        // Number 1 is the second action. The worker must receive its name, "ret", and not the
        // button's caption.
        popup->actionButtons().at(1)->click();
        QTRY_VERIFY_WITH_TIMEOUT(pageEvents().contains(u"action:ret"_s), 20000);
        // The worker reports either an action or a plain click, so a click on a button must not
        // also count as one on the notification itself.
        QVERIFY(!pageEvents().contains(u"click"_s));
        break;
    }
    case Behaviour::NginxUtf8Realm:
    case Behaviour::NginxLatin1Realm: {
        // nginx sends auth_basic's text as the bytes of its configuration.
        const bool utf8 = behaviour == Behaviour::NginxUtf8Realm;
        // The first realm is sent as UTF-8. In the second, the single byte E9 is the é of Latin-1
        // and not valid UTF-8, so the bytes themselves show which reading applies.
        NginxServer nginx(utf8 ? QByteArray("Destek Masası") : QByteArray("Caf\xe9 Destek"), "ayse", "gizli1",
                          "<html><body>nginx içeride</body></html>");
        QVERIFY2(nginx.ok(), qPrintable(u"nginx did not start (scripts/setup installs it): "_s + nginx.log()));
        QString intro;
        SignInAnswerer answer([&](prompts::SignInDialog *d) {
            intro = d->findChildren<QLabel *>().first()->text();
            signIn(d, u"ayse"_s, u"gizli1"_s);
        });
        QVERIFY(load(nginx.url()));
        QTRY_COMPARE(bodyText(), u"nginx içeride"_s);
        QCOMPARE(answer.answered, 1);
        // The dialog's first label has the realm on its second line; section() takes everything
        // after the first line break. Both encodings must come out as readable text.
        QCOMPARE(intro.section(u'\n', 1), u"Alan: "_s + (utf8 ? u"Destek Masası"_s : u"Café Destek"_s));
        break;
    }
    case Behaviour::DigestUtf8Realm: {
        // Takes over the user and the password of the digest reply but gives it a new realm, so
        // the earlier answer does not apply and the dialog appears.
        TestPageServer::Reply r = m_server.replies.value("/digest");
        r.realm = "Destek Masası Özel";
        m_server.replies["/digest-utf8"] = r;
        QString intro;
        SignInAnswerer answer([&](prompts::SignInDialog *d) {
            intro = d->findChildren<QLabel *>().first()->text();
            signIn(d, u"mehmet"_s, u"parola2"_s);
        });
        QVERIFY(load(m_server.url("/digest-utf8")));
        QTRY_COMPARE(bodyText(), u"digest içeride"_s);
        QCOMPARE(answer.answered, 1);
        QCOMPARE(intro.section(u'\n', 1), u"Alan: Destek Masası Özel"_s);
        break;
    }
    }
}

int main(int argc, char *argv[])
{
    // Home, the documents folder and the file launcher are the test's own.
    QTemporaryDir scratch;
    // The environment is changed before anything of Qt or the engine starts, since both read it at
    // the start. The folder stays until main() returns and so outlasts the test.
    const QString home = scratch.filePath(QStringLiteral("home"));
    g_documents = home + QStringLiteral("/Belgeler");
    QDir().mkpath(g_documents);
    QDir().mkpath(home + QStringLiteral("/.config"));
    QDir().mkpath(scratch.filePath(QStringLiteral("bin")));
    // Qt looks up the documents folder in this file, so downloads land in the temporary home and
    // not in the user's own folder.
    QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
    if (!dirs.open(QIODevice::WriteOnly) || dirs.write("XDG_DOCUMENTS_DIR=\"" + g_documents.toUtf8() + "\"\n") <= 0)
        return 1;
    dirs.close();
    QFile launcher(scratch.filePath(QStringLiteral("bin/xdg-open")));
    if (!launcher.open(QIODevice::WriteOnly)) return 1;
    // Stands in for the desktop's file launcher: it does nothing and reports success, so a
    // finished download opens no program.
    launcher.write("#!/bin/sh\nexit 0\n");
    launcher.close();
    launcher.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("PATH", scratch.filePath(QStringLiteral("bin")).toUtf8() + ':' + qgetenv("PATH"));

    // Chromium's fake camera; the permission question stays the program's.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            QByteArray(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --use-fake-device-for-media-stream").trimmed());
    // The engine's process settings have to be prepared before the application object is made; Qt
    // and the test runner get the argument list that comes back.
    std::vector<char *> args = browser::Runtime::prepareProcess(argc, argv);
    int qtArgc = int(args.size()) - 1;
    // Qt WebEngine needs shared OpenGL contexts, and the attribute has an effect only before the
    // application is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(qtArgc, args.data());
    // Declared after the application, so it is destroyed first, while Qt is still running.
    TestPages test;
    return QTest::qExec(&test, qtArgc, args.data());
}

#include "tst_pages.moc"
