// The hot key through the desktop's shortcuts portal, against a portal of the test's own on a private
// session bus: what the program asks for, the key press it hears, and where it goes without the portal.
#include "PrivateBus.h"
#include "platform/portal/PortalHotKey.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using platform::portal::PortalHotKey;

namespace {

// A fallback that takes the key when told to.
class FakeHotKey final : public platform::GlobalHotKey {
public:
    explicit FakeHotKey(bool works) : m_works(works) {}
    // A null letter means "not registered", so m_letter is the whole state. A failed call also
    // drops a letter that was held before.
    bool registerKey(QChar letter) override
    {
        m_letter = m_works ? letter : QChar();
        return m_works;
    }
    void unregisterKey() override { m_letter = QChar(); }
    bool isRegistered() const override { return !m_letter.isNull(); }
    QChar letter() const override { return m_letter; }

private:
    bool m_works;
    QChar m_letter;
};

// The portal's shortcut list as the program sent it: id, description, preferred trigger.
QList<QStringList> readShortcuts(const QVariant &value)
{
    QList<QStringList> result;
    // D-Bus structures of this kind stay undecoded in the QVariant as a QDBusArgument. They are
    // read strictly in wire order, and each begin call needs its end call.
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString id;
        QVariantMap properties;
        argument.beginStructure();
        argument >> id >> properties;
        argument.endStructure();
        // A missing property becomes an empty string, so an entry always has three parts and a
        // comparison shows the gap.
        result.append(
            {id, properties.value(u"description"_s).toString(), properties.value(u"preferred_trigger"_s).toString()});
    }
    argument.endArray();
    return result;
}

// An entry of ListShortcuts' a(sa{sv}).
struct ListedShortcut {
    QString id;
    QVariantMap properties;
};

// The id followed by the properties inside one structure makes the signature (sa{sv}). The reading
// operator below has to follow the same order.
QDBusArgument &operator<<(QDBusArgument &argument, const ListedShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

// Needed although the portal only sends these entries: qDBusRegisterMetaType() asks for both
// directions.
const QDBusArgument &operator>>(const QDBusArgument &argument, ListedShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro specializes a template of Qt's at global scope, so the unnamed namespace is closed
// before it and opened again after it.
Q_DECLARE_METATYPE(ListedShortcut)

namespace {

// org.freedesktop.portal.GlobalShortcuts as xdg-desktop-portal offers it, with each request's Response.
class FakePortal {
public:
    // When false, the service is on the bus but answers the question for the interface with an
    // error, as a portal without shortcuts does.
    bool offered = true;
    uint bindResponse = 0; // 0 binds, 1 the user cancelled, 2 refused
    // One entry for each CreateSession call, so its size also tells how many sessions were asked
    // for.
    QList<QVariantMap> sessionOptions;
    // One entry for each BindShortcuts call, recorded before the response is chosen, so a refused
    // attempt counts too.
    QList<QList<QStringList>> bound;
    // The application's shortcuts the desktop lists in its sessions, with their trigger_description.
    QMap<QString, QString> remembered;
    QStringList closedSessions;

    // The callback keeps this pointer, so a FakePortal must stay at its address; the tests hold it
    // by unique_ptr.
    explicit FakePortal(const QDBusConnection &bus)
        : m_bus(bus), m_object([this](const QDBusMessage &m) { return handle(m); })
    {
        // Both the entry and the list have to be known to QtDBus before ListShortcuts can send
        // them inside a variant.
        qDBusRegisterMetaType<ListedShortcut>();
        qDBusRegisterMetaType<QList<ListedShortcut>>();
    }
    bool start()
    {
        // The object goes up before the name, so whoever sees the service also finds the object.
        // SubPath brings in calls to the paths below it, which is how Close on a session arrives.
        return m_bus.registerVirtualObject(PortalHotKey::objectPath(), &m_object, QDBusConnection::SubPath) &&
               m_bus.registerService(PortalHotKey::serviceName());
    }
    // The number follows the CreateSession calls: after the first the path ends in "s1". Keep a
    // copy if an earlier session is needed later.
    QString lastSession() const { return u"/org/freedesktop/portal/desktop/session/s%1"_s.arg(m_sessions); }
    void press(const QString &session, const QString &shortcut)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(PortalHotKey::objectPath(), PortalHotKey::interfaceName(), u"Activated"_s);
        // The argument types are part of the signal's signature: object path, string, 64-bit
        // unsigned timestamp, map. A plain int for the timestamp would change it.
        signal << QVariant::fromValue(QDBusObjectPath(session)) << shortcut << qulonglong(1) << QVariantMap();
        m_bus.send(signal);
    }

private:
    QDBusMessage handle(const QDBusMessage &m)
    {
        if (m.member() == u"Get"_s) {
            // The interface asked for is the first argument of Get; a question about any other
            // interface gets the same error as a portal without shortcuts.
            if (!offered || m.arguments().value(0).toString() != PortalHotKey::interfaceName())
                return m.createErrorReply(u"org.freedesktop.DBus.Error.UnknownInterface"_s, u"no such interface"_s);
            // A property read through Get comes back wrapped in a D-Bus variant, hence the
            // QDBusVariant inside the QVariant.
            return m.createReply(QVariant::fromValue(QDBusVariant(uint(1))));
        }
        if (m.member() == u"Close"_s) {
            // The path called is the session itself, so the list tells which sessions were closed
            // and in what order.
            closedSessions.append(m.path());
            return m.createReply();
        }
        if (m.member() == u"CreateSession"_s) {
            const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments().value(0));
            sessionOptions.append(options);
            // Counted before the answer is built, because lastSession() has to name the new
            // session in the results.
            ++m_sessions;
            return respond(m, options.value(u"handle_token"_s).toString(), 0, {{u"session_handle"_s, lastSession()}});
        }
        if (m.member() == u"ListShortcuts"_s) {
            // The options move with the method: argument 0 in CreateSession, 1 here after the
            // session, 3 in BindShortcuts after the session, the shortcuts and the parent window.
            const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments().value(1));
            QList<ListedShortcut> list;
            // What is remembered belongs to no single session, so a new session also lists what an
            // earlier one bound.
            for (auto it = remembered.cbegin(); it != remembered.cend(); ++it)
                list.append({it.key(), {{u"trigger_description"_s, it.value()}}});
            return respond(m, options.value(u"handle_token"_s).toString(), 0,
                           {{u"shortcuts"_s, QVariant::fromValue(list)}});
        }
        if (m.member() == u"BindShortcuts"_s) {
            const QList<QStringList> shortcuts = readShortcuts(m.arguments().value(1));
            bound.append(shortcuts);
            const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments().value(3));
            // The desktop keeps what was bound, in its own notation (KDE's: "Ctrl+Alt+X").
            if (bindResponse == 0)
                for (const QStringList &shortcut : shortcuts)
                    remembered.insert(shortcut.at(0), u"Ctrl+Alt+"_s + shortcut.at(2).back().toUpper());
            // The response code is set only for binding. With 2 the session already exists and
            // nothing has been remembered.
            return respond(m, options.value(u"handle_token"_s).toString(), bindResponse, {});
        }
        // A method that the fake does not know fails with its name in the error, instead of
        // leaving the caller to wait for a reply.
        return m.createErrorReply(u"org.freedesktop.DBus.Error.UnknownMethod"_s, m.member());
    }
    // Replies with the request's path, then answers on it.
    QDBusMessage respond(const QDBusMessage &m, const QString &token, uint response, const QVariantMap &results)
    {
        // The request path is built from the caller's unique name without its colon and with dots
        // as underscores: ":1.7" with the token "t" gives ".../request/1_7/t".
        QString sender = m.service().mid(1);
        sender.replace(u'.', u'_');
        const QString path = PortalHotKey::objectPath() + u"/request/"_s + sender + u'/' + token;
        // The reply goes out before the signal on the same connection, so the caller learns the
        // path before the Response on it arrives.
        m_bus.send(m.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        QDBusMessage signal = QDBusMessage::createSignal(path, u"org.freedesktop.portal.Request"_s, u"Response"_s);
        signal << response << results;
        m_bus.send(signal);
        // The reply has already been sent above, so an empty message is returned in place of a
        // second one.
        return QDBusMessage();
    }

    QDBusConnection m_bus;
    testing::FakeObject m_object;
    int m_sessions = 0;
};

} // namespace

class TestPortalHotKey : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void trigger_data();
    void trigger();
    void bindsThroughThePortal();
    void otherShortcutsAreNotTheKey();
    void anotherLetterOpensAnotherSession();
    void boundShortcutIsNotBoundAgain();
    void withoutThePortal_data();
    void withoutThePortal();
    void unavailableIsToldOnce();

private:
    std::unique_ptr<testing::PrivateBus> m_bus;
    std::unique_ptr<FakePortal> m_portal;
    // Looks the connection up by the name under which init() opened it.
    QDBusConnection client() { return QDBusConnection(u"client"_s); }
    int m_round = 0;
};

// Runs before each test and each data row, so no session, binding or bus name carries over. The
// portal is made but not started: a test calls start() itself, after setting how it should behave.
void TestPortalHotKey::init()
{
    m_bus = std::make_unique<testing::PrivateBus>();
    QVERIFY(m_bus->isValid());
    m_bus->connect(u"client"_s);
    QVERIFY(client().isConnected());
    m_portal = std::make_unique<FakePortal>(m_bus->connect(u"portal"_s));
}

void TestPortalHotKey::cleanup()
{
    // The portal goes first, as it still holds a connection to the private bus.
    m_portal.reset();
    m_bus.reset();
}

void TestPortalHotKey::trigger_data()
{
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<QString>("expected");
    // The trigger wants the key in lower case, while letter() reports it in upper case: X here
    // becomes "CTRL+ALT+x".
    QTest::newRow("capital") << QChar(u'X') << u"CTRL+ALT+x"_s;
    QTest::newRow("small") << QChar(u'k') << u"CTRL+ALT+k"_s;
    QTest::newRow("digit") << QChar(u'5') << u"CTRL+ALT+5"_s;
    // The lowering has to work beyond ASCII too.
    QTest::newRow("Turkish letter") << QChar(u'Ş') << u"CTRL+ALT+ş"_s;
}

void TestPortalHotKey::trigger()
{
    QFETCH(QChar, letter);
    QFETCH(QString, expected);
    QCOMPARE(PortalHotKey::trigger(letter), expected);
}

void TestPortalHotKey::bindsThroughThePortal()
{
    QVERIFY(m_portal->start());
    auto *fallback = new FakeHotKey(true);
    PortalHotKey key(client(), fallback);
    QSignalSpy pressed(&key, &platform::GlobalHotKey::activated);
    // Asked before the portal has said what it offers.
    QVERIFY(key.registerKey(u'x'));
    // Already true while the portal's answer is pending; way() turns to Portal only once the
    // answers have come in through the event loop.
    QVERIFY(key.isRegistered());
    QTRY_COMPARE(key.way(), PortalHotKey::Way::Portal);
    QCOMPARE(key.letter(), QChar(u'X'));
    // The portal took the key, so the fallback must not hold it as well.
    QVERIFY(!fallback->isRegistered());

    // The shortcut comes in CreateSession's options too, in the shortcuts' own notation.
    const QList<QStringList> expected{{u"show"_s, u"Velmora Alarm penceresini göster"_s, u"CTRL+ALT+x"_s}};
    QCOMPARE(m_portal->sessionOptions.size(), 1);
    QCOMPARE(readShortcuts(m_portal->sessionOptions.at(0).value(u"shortcuts"_s)), expected);
    // Exactly one bind, with the same list that the session's options carried.
    QCOMPARE(m_portal->bound, QList<QList<QStringList>>{expected});

    m_portal->press(m_portal->lastSession(), u"show"_s);
    QTRY_COMPARE(pressed.size(), 1);
}

void TestPortalHotKey::otherShortcutsAreNotTheKey()
{
    QVERIFY(m_portal->start());
    PortalHotKey key(client(), nullptr);
    QSignalSpy pressed(&key, &platform::GlobalHotKey::activated);
    QVERIFY(key.registerKey(u'x'));
    QTRY_COMPARE(key.way(), PortalHotKey::Way::Portal);
    // Each of the two presses is wrong in one half only: first a foreign session with the right
    // id, then the right session with a foreign id.
    m_portal->press(u"/org/freedesktop/portal/desktop/session/other"_s, u"show"_s);
    m_portal->press(m_portal->lastSession(), u"hide"_s);
    // The last press is the key: the ones before it were heard and ignored.
    m_portal->press(m_portal->lastSession(), u"show"_s);
    QTRY_COMPARE(pressed.size(), 1);
    QCOMPARE(pressed.size(), 1);
}

void TestPortalHotKey::anotherLetterOpensAnotherSession()
{
    QVERIFY(m_portal->start());
    PortalHotKey key(client(), nullptr);
    QVERIFY(key.registerKey(u'x'));
    QTRY_COMPARE(key.way(), PortalHotKey::Way::Portal);
    const QString first = m_portal->lastSession();
    // Made after the first binding, so it counts only what the second letter causes.
    QSignalSpy ways(&key, &PortalHotKey::wayChanged);
    QVERIFY(key.registerKey(u'y'));
    // way() is still Portal from the first letter and would pass at once, so the wait is for the
    // signal.
    QTRY_COMPARE(ways.size(), 1);
    QCOMPARE(key.way(), PortalHotKey::Way::Portal);
    QCOMPARE(key.letter(), QChar(u'Y'));
    // The session of the old letter has to be closed, and only that one: the new session stays
    // open.
    QTRY_COMPARE(m_portal->closedSessions, QStringList{first});
    QCOMPARE(m_portal->bound.size(), 2);
    // The indexes are the second bind, its first shortcut, and that shortcut's trigger.
    QCOMPARE(m_portal->bound.at(1).at(0).at(2), u"CTRL+ALT+y"_s);

    key.unregisterKey();
    QVERIFY(!key.isRegistered());
    // The key counts as unregistered at once, but the Close call reaches the portal later, so this
    // has to wait.
    QTRY_COMPARE(m_portal->closedSessions.size(), 2);
}

void TestPortalHotKey::boundShortcutIsNotBoundAgain()
{
    QVERIFY(m_portal->start());
    // Starts of the program: the desktop remembers the shortcut from the first.
    for (const QChar letter : {u'x', u'x', u'y', u'y'}) {
        // Each turn makes and destroys its own key, like one run of the program, while the portal
        // lives on and remembers.
        PortalHotKey key(client(), nullptr);
        QSignalSpy pressed(&key, &platform::GlobalHotKey::activated);
        QVERIFY(key.registerKey(letter));
        QTRY_COMPARE(key.way(), PortalHotKey::Way::Portal);
        // The press shows that a session works also when its shortcut was only found in the list
        // and not bound anew.
        m_portal->press(m_portal->lastSession(), u"show"_s);
        QTRY_COMPARE(pressed.size(), 1);
    }
    // The first x binds and is remembered as "Ctrl+Alt+X", so the second x binds nothing. The
    // first y differs, binds and replaces the entry, and the second y finds it: four sessions, two
    // binds.
    QCOMPARE(m_portal->sessionOptions.size(), 4);
    QCOMPARE(m_portal->bound.size(), 2);
    QCOMPARE(m_portal->bound.at(1).at(0).at(2), u"CTRL+ALT+y"_s);
}

void TestPortalHotKey::withoutThePortal_data()
{
    QTest::addColumn<QString>("portal"); // "none": no service; "old": no shortcuts interface; "refuses"
    QTest::addColumn<bool>("withFallback");
    QTest::addColumn<PortalHotKey::Way>("way");

    QTest::newRow("no portal, X grab") << u"none"_s << true << PortalHotKey::Way::Fallback;
    QTest::newRow("no portal, nothing") << u"none"_s << false << PortalHotKey::Way::None;
    QTest::newRow("no shortcuts, X grab") << u"old"_s << true << PortalHotKey::Way::Fallback;
    QTest::newRow("no shortcuts, nothing") << u"old"_s << false << PortalHotKey::Way::None;
    QTest::newRow("refused, X grab") << u"refuses"_s << true << PortalHotKey::Way::Fallback;
    QTest::newRow("refused, nothing") << u"refuses"_s << false << PortalHotKey::Way::None;
}

void TestPortalHotKey::withoutThePortal()
{
    QFETCH(QString, portal);
    QFETCH(bool, withFallback);
    QFETCH(PortalHotKey::Way, way);

    m_portal->offered = portal != u"old"_s;
    // A refusal comes at the last step, after the session was created, unlike "old", which fails
    // at the first question.
    m_portal->bindResponse = portal == u"refuses"_s ? 2 : 0;
    if (portal != u"none"_s) QVERIFY(m_portal->start());
    auto *fallback = withFallback ? new FakeHotKey(true) : nullptr;
    PortalHotKey key(client(), fallback);
    QSignalSpy unavailable(&key, &platform::GlobalHotKey::unavailable);
    QSignalSpy ways(&key, &PortalHotKey::wayChanged);
    key.registerKey(u'x');
    // The signal comes once for each outcome, also when the way ends as None, so it marks the
    // moment of the decision.
    QTRY_COMPARE(ways.size(), 1);
    QCOMPARE(key.way(), way);
    QCOMPARE(key.isRegistered(), withFallback);
    // The fake stores what it is given, so the capital shows that the letter is passed on in upper
    // case although 'x' was registered.
    if (fallback) QCOMPARE(fallback->letter(), QChar(u'X'));
    // A working fallback means that the user still has the key, so there is nothing to report.
    QCOMPARE(unavailable.size(), withFallback ? 0 : 1);
    if (!withFallback) QVERIFY(unavailable.at(0).at(0).toString().contains(u"Ctrl+Alt+X"_s));
    // Only the refused case has opened a session, and it must not be left open at the desktop.
    if (portal == u"refuses"_s) QTRY_COMPARE(m_portal->closedSessions.size(), 1);
}

void TestPortalHotKey::unavailableIsToldOnce()
{
    PortalHotKey key(client(), nullptr);
    QSignalSpy unavailable(&key, &platform::GlobalHotKey::unavailable);
    QSignalSpy ways(&key, &PortalHotKey::wayChanged);
    // The result is left unchecked, as nothing is known about the portal yet; the wait below is
    // for the decision.
    key.registerKey(u'x');
    QTRY_COMPARE(ways.size(), 1);
    // Known by now: the answer is at once.
    QVERIFY(!key.registerKey(u'y'));
    // Three letters are refused in all, yet the user is told only once: the later calls just
    // return false.
    QVERIFY(!key.registerKey(u'z'));
    QCOMPARE(unavailable.size(), 1);
}

// D-Bus replies and signals need an event loop but no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestPortalHotKey)
#include "tst_portal_hotkey.moc"
