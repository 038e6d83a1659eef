/*
 * Registers one Ctrl+Alt hot key with the desktop's shortcuts portal over D-Bus, and turns to
 * another GlobalHotKey where the portal is absent or refuses. The constructor probes the portal;
 * once its answer and a letter are both there, a chain of asynchronous requests starts: create a
 * session, list its shortcuts, and bind only if the wanted trigger is not listed yet. One request
 * is followed at a time: m_step tells onResponse() which one was answered, and m_serial tells late
 * replies of abandoned ones apart. Presses from either way leave through activated().
 */
#include "platform/portal/PortalHotKey.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

#include <algorithm>

namespace platform::portal {

// One entry of the portal's a(sa{sv}) shortcut lists.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    // The fields must be written in the order of the signature, string then map, and the reading
    // operator below must take them in the same order.
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace platform::portal

Q_DECLARE_METATYPE(platform::portal::PortalShortcut)

namespace platform::portal {
namespace {
QList<PortalShortcut> shortcutList(const QVariant &shortcuts)
{
    // A list nested in a received a{sv} map arrives as a QDBusArgument that is still to be
    // decoded; a variant that already holds the list is taken directly. A missing entry gives an
    // empty list.
    if (shortcuts.canConvert<QDBusArgument>())
        return qdbus_cast<QList<PortalShortcut>>(shortcuts.value<QDBusArgument>());
    return shortcuts.value<QList<PortalShortcut>>();
}
} // namespace
} // namespace platform::portal

namespace platform::portal {
namespace {

Q_LOGGING_CATEGORY(lcHotKey, "velmora.platform", QtWarningMsg)

QString requestInterface()
{
    return QStringLiteral("org.freedesktop.portal.Request");
}

bool isAscii(QChar c)
{
    return c.unicode() < 0x80;
}

} // namespace

PortalHotKey::PortalHotKey(const QDBusConnection &bus, GlobalHotKey *fallback, QObject *parent)
    : GlobalHotKey(parent), m_bus(bus), m_fallback(fallback)
{
    // The slot's types are looked up by name when the bus signal is connected.
    qRegisterMetaType<QDBusObjectPath>();
    // QtDBus can marshal the list inside a QVariant only after both the element type and the list
    // type are registered.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    if (m_fallback) {
        // The fallback becomes a child and is deleted with this object. Its presses are forwarded,
        // so a listener connects to one signal whichever way is in use.
        m_fallback->setParent(this);
        connect(m_fallback, &GlobalHotKey::activated, this, &GlobalHotKey::activated);
    }
    if (!m_bus.isConnected()) {
        // Queued, so that the answer comes after the constructor has returned, as the Get reply
        // does, and a listener connected right after construction misses no signal.
        QMetaObject::invokeMethod(
            this, [this] { probed(false); }, Qt::QueuedConnection);
        return;
    }
    // QtDBus offers no function-pointer form for a bus signal.
    m_bus.connect(serviceName(), objectPath(), interfaceName(), QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    // The portal offers the interface only where the desktop's backend implements it.
    QDBusMessage get = QDBusMessage::createMethodCall(
        serviceName(), objectPath(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interfaceName() << QStringLiteral("version");
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError()) qCInfo(lcHotKey, "No shortcuts portal: %s", qPrintable(reply.error().message()));
        // An error counts as not offered, and so does a version that does not convert to a number,
        // since toUInt() then gives 0.
        probed(!reply.isError() && reply.value().variant().toUInt() >= 1);
    });
}

PortalHotKey::~PortalHotKey()
{
    // The bus connection is handed in and may outlive this object, so the session is closed
    // explicitly.
    unwatchRequest();
    closeSession();
}

QString PortalHotKey::trigger(QChar letter)
{
    return QStringLiteral("CTRL+ALT+") % letter.toLower();
}

QString PortalHotKey::unavailableText(QChar letter)
{
    return tr("Kısayol tuşu Ctrl+Alt+%1 bu masaüstünde kullanılamıyor. Pencereyi simgenin "
              "menüsündeki \"Göster\" ile ya da programı yeniden başlatarak açabilirsiniz.")
        .arg(letter.toUpper());
}

bool PortalHotKey::isRegistered() const
{
    // While the portal is still being asked the key already counts as registered; a later failure
    // turns this to false through useFallback().
    if (m_letter.isNull()) return false;
    switch (m_way) {
    case Way::Asking:
    case Way::Portal:
        return true;
    case Way::Fallback:
        return m_fallback && m_fallback->isRegistered();
    case Way::None:
        break;
    }
    return false;
}

QChar PortalHotKey::letter() const
{
    return isRegistered() ? m_letter : QChar();
}

bool PortalHotKey::registerKey(QChar letter)
{
    // Runs before the letter is checked, so a rejected letter still gives up the previous key.
    unregisterKey();
    if (!letter.isLetterOrNumber()) return false;
    // Only ASCII is upper-cased: Unicode maps the dotless 'ı' to a plain 'I', which would ask for
    // another key.
    m_letter = isAscii(letter) ? letter.toUpper() : letter;
    // Going through Asking, which is not announced, makes setWay() announce the outcome again even
    // when it is the same way as for the previous letter.
    setWay(Way::Asking);
    // The letter is kept, and probed() goes on with it once the portal has answered.
    if (!m_probed) return true;
    if (m_offered) {
        createSession();
        return true;
    }
    useFallback();
    return isRegistered();
}

void PortalHotKey::unregisterKey()
{
    // Makes the replies of calls still under way stale: their handlers compare the serial they
    // captured with this one.
    ++m_serial;
    unwatchRequest();
    m_step = Step::None;
    closeSession();
    if (m_fallback) m_fallback->unregisterKey();
    m_bound = false;
    m_letter = QChar();
}

void PortalHotKey::probed(bool offered)
{
    m_probed = true;
    m_offered = offered;
    // No key is wanted yet; registerKey() will find the result in m_offered.
    if (m_letter.isNull()) return;
    if (offered)
        createSession();
    else
        useFallback();
}

void PortalHotKey::useFallback()
{
    if (m_fallback && m_fallback->registerKey(m_letter)) {
        setWay(Way::Fallback);
        return;
    }
    // A fallback that fails was refused the combination by another program, which goes unreported as
    // on X11; without one the desktop has no way at all.
    const QChar letter = m_letter;
    m_letter = QChar();
    setWay(Way::None);
    if (!m_fallback && !m_toldUnavailable) {
        // Told once per object, however many letters are tried afterwards.
        m_toldUnavailable = true;
        Q_EMIT unavailable(unavailableText(letter));
    }
}

void PortalHotKey::setWay(Way way)
{
    if (way == m_way) return;
    m_way = way;
    if (way != Way::Asking) Q_EMIT wayChanged(way);
}

QVariant PortalHotKey::shortcuts() const
{
    const QList<PortalShortcut> list{{shortcutId(),
                                      {{QStringLiteral("description"), tr("Velmora Alarm penceresini göster")},
                                       {QStringLiteral("preferred_trigger"), trigger(m_letter)}}}};
    return QVariant::fromValue(list);
}

void PortalHotKey::createSession()
{
    // Each step takes a new serial, which names its request and outdates the earlier ones: from
    // m_serial 1, creating, listing and binding use velmora2, velmora3 and velmora4.
    const QString token = QStringLiteral("velmora%1").arg(++m_serial);
    // KDE's portal registers the shortcuts only when CreateSession names them as well. It files them
    // under the session's token (after the application's id, which a program started outside a
    // sandbox or a desktop's scope lacks): a token of the program's name lists them under that name in
    // the desktop's shortcut settings, the same on every start and for every letter.
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("session_handle_token"), sessionToken()},
                              {QStringLiteral("shortcuts"), shortcuts()}};
    request(Step::CreateSession, QStringLiteral("CreateSession"), {options}, token);
}

void PortalHotKey::listShortcuts()
{
    // The desktop remembers a bound shortcut across sessions; KDE asks the user anew at every
    // BindShortcuts, which at every start (an autostart: every login) would take the focus.
    const QString token = QStringLiteral("velmora%1").arg(++m_serial);
    const QVariantMap options{{QStringLiteral("handle_token"), token}};
    request(Step::ListShortcuts, QStringLiteral("ListShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)), options}, token);
}

void PortalHotKey::bindShortcuts()
{
    const QString token = QStringLiteral("velmora%1").arg(++m_serial);
    const QVariantMap options{{QStringLiteral("handle_token"), token}};
    request(Step::BindShortcuts, QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)), shortcuts(), QString(), options}, token);
}

void PortalHotKey::request(Step step, const QString &method, const QList<QVariant> &arguments, const QString &token)
{
    m_step = step;
    // The Response may come before the call's reply: the request's object is watched under the name the
    // portal gives it from the caller's name and the token.
    QString sender = m_bus.baseService().mid(1);
    // A bus name of :1.42 has lost its colon above and becomes 1_42 here, so token velmora3 is
    // watched under .../request/1_42/velmora3.
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    // Watched before the call is sent, or an early Response would be lost.
    watchRequest(objectPath() % QStringLiteral("/request/") % sender % QLatin1Char('/') % token);
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName(), method);
    call.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const int serial = m_serial;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, serial](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        // Another step or unregisterKey() has moved on since; even an error here must not disturb
        // the current attempt.
        if (serial != m_serial) return;
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) {
            portalFailed(reply.error().message());
            return;
        }
        // An older portal names the request otherwise.
        if (m_step != Step::None && reply.value().path() != m_requestPath) watchRequest(reply.value().path());
    });
}

void PortalHotKey::watchRequest(const QString &path)
{
    unwatchRequest();
    m_requestPath = path;
    m_bus.connect(serviceName(), path, requestInterface(), QStringLiteral("Response"), this,
                  SLOT(onResponse(uint, QVariantMap)));
}

void PortalHotKey::unwatchRequest()
{
    if (m_requestPath.isEmpty()) return;
    m_bus.disconnect(serviceName(), m_requestPath, requestInterface(), QStringLiteral("Response"), this,
                     SLOT(onResponse(uint, QVariantMap)));
    m_requestPath.clear();
}

void PortalHotKey::onResponse(uint response, const QVariantMap &results)
{
    // The watch and the step are cleared first, because the branches below may start the next
    // request, which sets both anew.
    unwatchRequest();
    const Step step = m_step;
    m_step = Step::None;
    if (response != 0) {
        portalFailed(QStringLiteral("the request was refused (%1)").arg(response));
        return;
    }
    if (step == Step::CreateSession) {
        const QVariant handle = results.value(QStringLiteral("session_handle"));
        // The handle is accepted as an object path or as a plain string.
        m_session = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path() : handle.toString();
        if (m_session.isEmpty()) {
            portalFailed(QStringLiteral("no session"));
            return;
        }
        listShortcuts();
    } else if (step == Step::ListShortcuts) {
        listed(results.value(QStringLiteral("shortcuts")));
    } else if (step == Step::BindShortcuts) {
        // The desktop decides the trigger (KDE keeps the one it filed first): the program says what it got.
        QString kept;
        for (const PortalShortcut &shortcut : shortcutList(results.value(QStringLiteral("shortcuts"))))
            if (shortcut.id == shortcutId()) {
                const QString description = shortcut.properties.value(QStringLiteral("trigger_description")).toString();
                // An empty description says nothing about the trigger and is not reported as a
                // different one.
                if (!description.isEmpty() && !describesTrigger(description, m_letter)) kept = description;
            }
        bound(kept);
    }
}

void PortalHotKey::listed(const QVariant &shortcuts)
{
    const QList<PortalShortcut> list = shortcutList(shortcuts);
    for (const PortalShortcut &shortcut : list) {
        if (shortcut.id != shortcutId()) continue;
        const QString description = shortcut.properties.value(QStringLiteral("trigger_description")).toString();
        qCDebug(lcHotKey, "The shortcuts portal lists %s on %s", qPrintable(shortcut.id), qPrintable(description));
        // The id alone is not enough: it is the same for whichever letter was bound before. If it
        // is listed with another trigger, the loop runs out and the new one is asked for.
        if (describesTrigger(description, m_letter)) {
            bound();
            return;
        }
    }
    bindShortcuts();
}

void PortalHotKey::bound(const QString &kept)
{
    // From here on onActivated() lets presses through, also when the desktop kept another trigger
    // than the one asked for.
    m_bound = true;
    if (kept.isEmpty())
        qCInfo(lcHotKey, "Hot key %s bound through the shortcuts portal", qPrintable(trigger(m_letter)));
    else
        qCWarning(lcHotKey,
                  "Hot key %s asked for through the shortcuts portal; the desktop keeps %s (its shortcut settings "
                  "change it)",
                  qPrintable(trigger(m_letter)), qPrintable(kept));
    setWay(Way::Portal);
}

bool PortalHotKey::describesTrigger(const QString &description, QChar letter)
{
    const QString wanted = trigger(letter).toLower();
    const QStringList triggers = description.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // One match among several is enough: "Ctrl + Alt + K, Meta+K" gives "ctrl+alt+k" and "meta+k",
    // and the first equals the wanted trigger for 'K'.
    return std::any_of(triggers.begin(), triggers.end(), [&wanted](QString t) {
        t.remove(QLatin1Char(' '));
        return t.toLower() == wanted;
    });
}

void PortalHotKey::portalFailed(const QString &why)
{
    qCInfo(lcHotKey, "The shortcuts portal did not bind the hot key: %s", qPrintable(why));
    m_step = Step::None;
    // The portal is told to close the session before the fallback tries to take the same
    // combination.
    closeSession();
    if (!m_letter.isNull()) useFallback();
}

void PortalHotKey::closeSession()
{
    if (m_session.isEmpty()) return;
    // Sent without waiting for a reply, so the destructor can use it without blocking.
    m_bus.send(QDBusMessage::createMethodCall(
        serviceName(), m_session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")));
    m_session.clear();
}

void PortalHotKey::onActivated(const QDBusObjectPath &session, const QString &shortcut, qulonglong, const QVariantMap &)
{
    // The bus match names no session, so a signal for a session already given up, or for another
    // shortcut, is dropped here.
    if (m_bound && session.path() == m_session && shortcut == shortcutId()) Q_EMIT activated();
}

} // namespace platform::portal
