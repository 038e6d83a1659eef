// Notices through the desktop's notification service (the native Wayland path), against a daemon of the
// test's own on a private session bus: what is sent, the click as an action, and the same de-duplication
// and kinds as the pop-ups, from the page's console message to the click the page hears.
#include "PageNotice.h"
#include "PrivateBus.h"
#include "fakes/FakeDesktop.h"
#include "notify/NoticeBridge.h"
#include "notify/NoticeProtocol.h"
#include "notify/NotificationManager.h"
#include "notify/NotificationWindow.h"
#include "notify/PopupManager.h"
#include "platform/wayland/NotificationService.h"

#include <QApplication>
#include <QDBusArgument>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using platform::wayland::NotificationService;

namespace {

// org.freedesktop.Notifications, recording what it was asked.
class FakeDaemon {
public:
    // Filled by position in handle(), so the order of these fields must match the list written
    // there.
    struct Shown {
        uint id;
        uint replaces;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout;
    };
    QList<Shown> shown;
    // The identifiers the service asked to have closed. Notices that expire or are clicked do not
    // appear here.
    QList<uint> closed;

    explicit FakeDaemon(const QDBusConnection &bus)
        : m_bus(bus), m_object([this](const QDBusMessage &m) { return handle(m); })
    {
    }
    // The object is registered before the name, so whoever sees the name on the bus also finds an
    // object that answers. If the first step fails, the name is not taken.
    bool start()
    {
        return m_bus.registerVirtualObject(NotificationService::objectPath(), &m_object) &&
               m_bus.registerService(NotificationService::serviceName());
    }
    // The user clicks the notice.
    void click(uint id, const QString &token = QString())
    {
        // The token goes out ahead of the action, and the bus keeps the order of one sender's
        // messages, so the service has it in hand when the click arrives.
        if (!token.isEmpty()) emitSignal(u"ActivationToken"_s, {id, token});
        emitSignal(u"ActionInvoked"_s, {id, NotificationService::clickAction()});
        // Reason 2 is a notice dismissed by the user. The suffix matters: the signal carries two
        // unsigned numbers, and a plain 2 would be sent as a signed one and give the signal
        // another signature.
        emitSignal(u"NotificationClosed"_s, {id, 2u});
    }
    // The user clicks one of the notice's own actions.
    void invoke(uint id, const QString &action) { emitSignal(u"ActionInvoked"_s, {id, action}); }
    // The notice expires on the daemon's side.
    void expire(uint id) { emitSignal(u"NotificationClosed"_s, {id, 1u}); }

private:
    QDBusMessage handle(const QDBusMessage &m)
    {
        const QList<QVariant> a = m.arguments();
        if (m.member() == u"Notify"_s) {
            const uint replaces = a.value(1).toUInt();
            // A replacement keeps its identifier; a new notice gets the next one, starting at 1,
            // because 0 in the request means that nothing is replaced. With a fresh daemon for
            // each test, the first notice is therefore number 1.
            const uint id = replaces ? replaces : ++m_next;
            // The positions follow the arguments of Notify: 1 is the notice to replace, 3 to 7 are
            // summary, body, actions, hints and timeout; the program's name and icon at 0 and 2
            // are not recorded. The hints arrive still packed as a D-Bus argument, so they need
            // qdbus_cast to become a map.
            shown.append({id, replaces, a.value(3).toString(), a.value(4).toString(), a.value(5).toStringList(),
                          qdbus_cast<QVariantMap>(a.value(6)), a.value(7).toInt()});
            return m.createReply(QVariant(id));
        }
        if (m.member() == u"CloseNotification"_s) {
            closed.append(a.value(0).toUInt());
            // The closing is announced with reason 3, closed by a call, just as for any other end
            // of a notice, so the service also hears back about the closings it asked for itself.
            emitSignal(u"NotificationClosed"_s, {a.value(0).toUInt(), 3u});
            return m.createReply();
        }
        // Anything else is answered with an error instead of silence, so a caller does not wait
        // for its timeout.
        return m.createErrorReply(u"org.freedesktop.DBus.Error.UnknownMethod"_s, m.member());
    }
    void emitSignal(const QString &name, const QList<QVariant> &arguments)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(NotificationService::objectPath(), NotificationService::interfaceName(), name);
        signal.setArguments(arguments);
        m_bus.send(signal);
    }

    QDBusConnection m_bus;
    testing::FakeObject m_object;
    uint m_next = 0;
};

// The fake desktop with the notification service of a native Wayland session.
class ServiceDesktop final : public platform::Desktop {
public:
    // Hands most questions on to the ordinary fake. What differs is the notice service, a fixed
    // work area, and that it places no windows and ignores the taskbar request.
    explicit ServiceDesktop(const QDBusConnection &bus) : m_bus(bus) {}
    std::unique_ptr<platform::SoundPlayer> createSoundPlayer() override { return m_fake.createSoundPlayer(); }
    bool windowInFront(const QWidget *window) const override { return m_fake.windowInFront(window); }
    platform::GlobalHotKey *createHotKey(QObject *parent) override { return m_fake.createHotKey(parent); }
    platform::SessionEnd *createSessionEnd(QObject *parent) override { return m_fake.createSessionEnd(parent); }
    void setSkipTaskbar(QWidget *) override {}
    bool placeWindows(const std::vector<platform::WindowPlace> &) override { return false; }
    QRect workArea() const override { return QRect(0, 0, 1920, 1040); }
    qint64 idleMs() const override { return m_fake.idleMs(); }
    platform::ScreenLock *createScreenLock(QObject *parent) override { return m_fake.createScreenLock(parent); }
    void setDemandsAttention(QWidget *window, bool on) override { m_fake.setDemandsAttention(window, on); }
    platform::NoticeService *createNoticeService(QObject *parent) override
    {
        // The new service belongs to the parent. It talks over the connection given to this
        // desktop, which keeps it on the test's private bus and away from the real desktop's
        // notifications.
        return new NotificationService(m_bus, parent);
    }

private:
    QDBusConnection m_bus;
    fakes::FakeDesktop m_fake;
};

class Host : public notify::NoticeHost {
public:
    bool hostClosing() const override { return false; }
    QString hostCaption() const override { return u"Velmora Alarm"_s; }
    QUrl hostPageUrl() const override { return page; }
    void showProgram() override { ++shown; }
    QUrl page{u"http://127.0.0.1/"_s};
    int shown = 0;
};

// Title and text are filled in by one arg() call, so a percent sign in the title is not taken for
// the place of the text. Nothing is escaped, so neither may hold a quotation mark or a backslash.
QString consoleNotice(int kind, const QString &title, const QString &text)
{
    return uR"({"ntype":%1,"ntitle":"%2","nmsg":"%3"})"_s.arg(kind).arg(title, text);
}

} // namespace

class TestNoticeService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void expireTimeout_data();
    void expireTimeout();
    void whatIsSent();
    void actionsAreButtons();
    void kinds_data();
    void kinds();
    void sameNoticeIsShownOnce();
    void clickBringsTheWindowAndReachesThePage();
    void closedWhenTheTimeIsUp();
    void closedByThePageAndByTheDaemon();
    void noPopupWindows();

private:
    // Looks the connection up by its name, so it is valid only after init() has made it; repeated
    // calls give the same connection.
    QDBusConnection client() { return QDBusConnection(u"client"_s); }
    // Declared before the daemon, so the daemon, which uses a connection of this bus, is destroyed
    // first even without cleanup().
    std::unique_ptr<testing::PrivateBus> m_bus;
    std::unique_ptr<FakeDaemon> m_daemon;
};

// Runs before each test function, so every test has its own bus and daemon: no notice is left over
// and the identifiers start at 1 again. A failed check here makes QTest skip the test itself.
void TestNoticeService::init()
{
    m_bus = std::make_unique<testing::PrivateBus>();
    QVERIFY(m_bus->isValid());
    m_bus->connect(u"client"_s);
    QVERIFY(client().isConnected());
    m_daemon = std::make_unique<FakeDaemon>(m_bus->connect(u"daemon"_s));
    QVERIFY(m_daemon->start());
}

void TestNoticeService::cleanup()
{
    // The same order as the members' own destruction: the daemon's object goes before the bus it
    // is registered on.
    m_daemon.reset();
    m_bus.reset();
}

void TestNoticeService::expireTimeout_data()
{
    QTest::addColumn<int>("displayMs");
    QTest::addColumn<int>("expected");
    QTest::newRow("five minutes") << 300000 << 300000;
    QTest::newRow("fifteen seconds") << 15000 << 15000;
    // The program writes -1 for a notice that stays until it is closed, but on the bus -1 leaves
    // the time to the daemon and 0 means that it never expires, so the value has to be translated.
    QTest::newRow("until closed") << -1 << 0;
}

void TestNoticeService::expireTimeout()
{
    QFETCH(int, displayMs);
    QFETCH(int, expected);
    QCOMPARE(NotificationService::expireTimeout(displayMs), expected);
}

void TestNoticeService::whatIsSent()
{
    NotificationService service(client());
    service.show(u"a"_s, u"Başlık"_s, u"<b>Ayşe</b> & Ali"_s, 15000);
    QVERIFY(service.isShown(u"a"_s)); // on its way
    QTRY_COMPARE(m_daemon->shown.size(), 1);
    const FakeDaemon::Shown &n = m_daemon->shown.at(0);
    QCOMPARE(n.summary, u"Başlık"_s);
    // The body may hold markup on this interface, so text from a page is escaped, or "<b>" would
    // be taken as bold type. The ampersand is escaped as well, and the result shows that this is
    // not done twice.
    QCOMPARE(n.body, u"&lt;b&gt;Ayşe&lt;/b&gt; &amp; Ali"_s);
    // Actions are sent as pairs of key and label; "default" is the key of a click on the notice
    // itself.
    QCOMPARE(n.actions, (QStringList{u"default"_s, u"Göster"_s}));
    QCOMPARE(n.hints.value(u"desktop-entry"_s).toString(), u"com.velmora.alarm"_s);
    QCOMPARE(n.timeout, 15000);
    QCOMPARE(n.replaces, 0u);
}

void TestNoticeService::actionsAreButtons()
{
    NotificationService service(client());
    QSignalSpy actions(&service, &platform::NoticeService::actionClicked);
    QSignalSpy clicks(&service, &platform::NoticeService::clicked);
    service.show(u"a"_s, u"Transfer"_s, u"Mehmet"_s, -1, {u"Kabul et"_s, u"Reddet"_s});
    QTRY_COMPARE(m_daemon->shown.size(), 1);
    QCOMPARE(m_daemon->shown.at(0).actions,
             (QStringList{u"default"_s, u"Göster"_s, u"action-0"_s, u"Kabul et"_s, u"action-1"_s, u"Reddet"_s}));
    QCOMPARE(m_daemon->shown.at(0).timeout, 0);
    m_daemon->invoke(m_daemon->shown.at(0).id, u"action-1"_s);
    QTRY_COMPARE(actions.size(), 1);
    // The number at the end of the key is the position in the list of labels, so "action-1" comes
    // back as 1, which is "Reddet". Such an action must not count as a click on the notice too, or
    // both would be carried out.
    QCOMPARE(actions.at(0), (QVariantList{u"a"_s, 1}));
    QCOMPARE(clicks.size(), 0);
}

void TestNoticeService::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("timeout");
    QTest::newRow("kind 1") << 1 << u"Duyuru"_s << u"Sistem bakımı"_s << 300000;
    QTest::newRow("kind 2") << 2 << u"Yeni Mesaj"_s << u"Ayşe Yılmaz"_s << -2;
    QTest::newRow("kind 3") << 3 << u"Transfer İşlemi"_s << u"Ayşe Yılmaz"_s << -2;
    QTest::newRow("other") << 7 << u"Duyuru"_s << u"Sistem bakımı"_s << 15000;
}

void TestNoticeService::kinds()
{
    QFETCH(int, kind);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    QFETCH(int, timeout); // -2: whatever the pop-up of that kind keeps

    ServiceDesktop desktop(client());
    const std::unique_ptr<notify::NotificationManager> notifications(notify::NotificationManager::create(desktop));
    notify::NotificationManager &manager = *notifications;
    Host host;
    notify::NoticeBridge bridge(&host, &manager);
    QList<int> accepted; // the notices' displayMs
    // Takes the time from the manager itself, so the timeout on the bus can be compared with what
    // the bridge chose for this kind, also where the table gives no number.
    connect(&manager, &notify::NotificationManager::noticeAccepted, this,
            [&accepted](const notify::Notice &n) { accepted.append(n.displayMs); });
    // Kinds 2 and 3 get a name and a message behind a colon. The name alone is looked for later,
    // and their headings "Yeni Mesaj" and "Transfer İşlemi" come from the kind, since the title
    // sent is "Duyuru" in every row.
    const QString text = kind == 1 || kind == 7 ? u"Sistem bakımı"_s : u"Ayşe Yılmaz: Merhaba"_s;
    bridge.onPageNotice(pageNotice(consoleNotice(kind, u"Duyuru"_s, text)));
    QTRY_COMPARE(m_daemon->shown.size(), 1);
    // Either field will do: what matters is that the user gets to read both parts, not which of
    // them the kind puts on top.
    QVERIFY2(m_daemon->shown.at(0).summary.contains(summary) || m_daemon->shown.at(0).body.contains(summary),
             qPrintable(m_daemon->shown.at(0).summary));
    QVERIFY2(m_daemon->shown.at(0).body.contains(body) || m_daemon->shown.at(0).summary.contains(body),
             qPrintable(m_daemon->shown.at(0).body));
    // The same time as the pop-up of that kind.
    QCOMPARE(accepted.size(), 1);
    const int displayMs = accepted.at(0);
    QCOMPARE(m_daemon->shown.at(0).timeout, NotificationService::expireTimeout(displayMs));
    if (timeout != -2) QCOMPARE(m_daemon->shown.at(0).timeout, timeout);
}

void TestNoticeService::sameNoticeIsShownOnce()
{
    ServiceDesktop desktop(client());
    const std::unique_ptr<notify::NotificationManager> notifications(notify::NotificationManager::create(desktop));
    notify::NotificationManager &manager = *notifications;
    Host host;
    notify::NoticeBridge bridge(&host, &manager);
    bridge.onPageNotice(pageNotice(consoleNotice(1, u"Duyuru"_s, u"Bakım"_s)));
    // Letter case and Turkish letters do not tell notices apart.
    bridge.onPageNotice(pageNotice(consoleNotice(1, u"DUYURU"_s, u"bakim"_s)));
    bridge.onPageNotice(pageNotice(consoleNotice(1, u"Duyuru"_s, u"Başka"_s)));
    QTRY_COMPARE(m_daemon->shown.size(), 2);
    // The second notice to arrive is "Başka", which shows that the repeat in other letters was
    // dropped and not merely late.
    QCOMPARE(m_daemon->shown.at(1).body, u"Başka"_s);
    // Once the first has gone, it may come again.
    m_daemon->expire(m_daemon->shown.at(0).id);
    // The expiry reaches the manager as a signal over the bus. Without this wait the repeat could
    // come while the first still counts as shown, and would be dropped.
    QTRY_VERIFY(!manager.findPopup(notify::noticeIdentifier(u"Duyuru"_s, u"Bakım"_s)));
    bridge.onPageNotice(pageNotice(consoleNotice(1, u"Duyuru"_s, u"Bakım"_s)));
    QTRY_COMPARE(m_daemon->shown.size(), 3);
}

void TestNoticeService::clickBringsTheWindowAndReachesThePage()
{
    ServiceDesktop desktop(client());
    const std::unique_ptr<notify::NotificationManager> notifications(notify::NotificationManager::create(desktop));
    notify::NotificationManager &manager = *notifications;
    Host host;
    notify::NoticeBridge bridge(&host, &manager);
    QList<notify::ShownNotice> clicked;
    connect(&bridge, &notify::NoticeBridge::noticeClicked, this,
            [&clicked](const notify::ShownNotice &n) { clicked.append(n); });
    bridge.onPageNotice(
        pageNotice(uR"({"ntype":2,"ntitle":"Yeni Mesaj","nmsg":"Ayşe: Merhaba","conversation":58213})"_s), 7);
    QTRY_COMPARE(m_daemon->shown.size(), 1);
    // Removed beforehand, so a token inherited from the session that runs the tests cannot pass
    // for the daemon's.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    m_daemon->click(m_daemon->shown.at(0).id, u"token-1"_s);
    QTRY_COMPARE(clicked.size(), 1);
    QCOMPARE(host.shown, 1);
    const notify::ShownNotice notice = clicked.at(0);
    // The text is compared without a blank after the colon, so the detail is expected as compact
    // JSON.
    QVERIFY(notice.clickDetail.contains(u"\"conversation\":58213"_s));
    QCOMPARE(notice.document, 7u);
    // The daemon's token is there for the window that comes forward.
    QCOMPARE(qgetenv("XDG_ACTIVATION_TOKEN"), "token-1"_ba);
    qunsetenv("XDG_ACTIVATION_TOKEN");
    // The daemon closed it after the click: the notice may come again.
    QTRY_VERIFY(!manager.findPopup(notice.id));
}

void TestNoticeService::closedWhenTheTimeIsUp()
{
    NotificationService service(client());
    QSignalSpy closed(&service, &platform::NoticeService::closed);
    // A daemon that ignores the time it is given still loses the notice when its time is up.
    service.show(u"a"_s, u"Başlık"_s, u"metin"_s, 50);
    service.show(u"b"_s, u"Başlık"_s, u"kalır"_s, -1);
    // The fake daemon never expires a notice by itself, so after 50 ms the signal can come only
    // from the service's own timing. The notice with -1 has no time limit and stays.
    QTRY_COMPARE(closed.size(), 1);
    QCOMPARE(closed.at(0).at(0).toString(), u"a"_s);
    // "a" was shown first and so is number 1; the service also tells the daemon to take it down.
    QTRY_COMPARE(m_daemon->closed, QList<uint>{1u});
    QVERIFY(service.isShown(u"b"_s));
}

void TestNoticeService::closedByThePageAndByTheDaemon()
{
    NotificationService service(client());
    service.show(u"a"_s, u"Başlık"_s, u"bir"_s, -1);
    service.show(u"b"_s, u"Başlık"_s, u"iki"_s, -1);
    // Closed before the daemon has answered: closed once it has.
    service.close(u"a"_s);
    // Gone at once for the caller, although the daemon has not yet given the number that is needed
    // to close it there. The service has to remember the wish until the answer comes.
    QVERIFY(!service.isShown(u"a"_s));
    QTRY_COMPARE(m_daemon->closed, QList<uint>{1u});
    QVERIFY(service.isShown(u"-1"_s));
    // Shown again under the same identifier: it replaces the one shown.
    service.show(u"b"_s, u"Başlık"_s, u"üç"_s, -1);
    QTRY_COMPARE(m_daemon->shown.size(), 3);
    // The daemon records a replacement as a third entry, but the request names the number "b"
    // already has, so the user sees the text change instead of a second notice.
    QCOMPARE(m_daemon->shown.at(2).replaces, m_daemon->shown.at(1).id);
    service.close(u"-1"_s);
    QVERIFY(!service.isShown(u"-1"_s));
    QTRY_COMPARE(m_daemon->closed.size(), 2);
}

void TestNoticeService::noPopupWindows()
{
    ServiceDesktop desktop(client());
    const std::unique_ptr<notify::NotificationManager> manager(notify::NotificationManager::create(desktop));
    QVERIFY(!qobject_cast<notify::PopupManager *>(manager.get()));
    for (int i = 0; i < 60; ++i)
        manager->notify(
            {.title = u"Yoğun"_s, .text = u"bildirim %1"_s.arg(i), .id = QString::number(i), .displayMs = -1});
    // Nothing waits and no window of the program appears, not even a spare one built in advance.
    QTRY_COMPARE(m_daemon->shown.size(), 60);
    for (int i = 0; i < 60; ++i)
        QVERIFY(manager->findPopup(QString::number(i)));
    // This counts windows of the program and not notices, so it is 0 although findPopup() has just
    // found all 60.
    QCOMPARE(manager->popupCount(), 0);
    // The list of top-level widgets includes hidden ones, so a window built in advance and not yet
    // shown would be found as well.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(windows.cbegin(), windows.cend(),
                         [](QWidget *w) { return qobject_cast<notify::NotificationWindow *>(w); }));
}

QTEST_MAIN(TestNoticeService)
#include "tst_notice_service.moc"
