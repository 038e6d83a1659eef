/*
 * Shows notices over D-Bus and keeps one record per notice identifier, tying it to the number the
 * service gives. show() sends Notify without waiting; the reply fills in the number, by which the
 * service's signals are matched to a record. A record leaves through forget(), which drops its
 * timer and emits closed(), whether the program, the service or a failed call ended the notice. A
 * close() that comes before the reply only marks the record, and the reply then finishes it.
 */
#include "platform/wayland/NotificationService.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

#include <algorithm>

namespace platform::wayland {
namespace {

Q_LOGGING_CATEGORY(lcNotifications, "velmora.notify", QtWarningMsg)

} // namespace

NotificationService::NotificationService(const QDBusConnection &bus, QObject *parent)
    : NoticeService(parent), m_bus(bus)
{
    // QtDBus offers no function-pointer form for a bus signal.
    m_bus.connect(serviceName(), objectPath(), interfaceName(), QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(serviceName(), objectPath(), interfaceName(), QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
    m_bus.connect(serviceName(), objectPath(), interfaceName(), QStringLiteral("ActivationToken"), this,
                  SLOT(onActivationToken(uint, QString)));
}

NotificationService::~NotificationService()
{
    // The notices would otherwise stay with nobody to answer their click.
    for (const Shown &s : std::as_const(m_shown))
        if (s.serverId) closeOnService(s.serverId);
}

int NotificationService::expireTimeout(int displayMs)
{
    // A negative time would leave the choice to the service, so it becomes 0, which never expires;
    // 8000 passes unchanged.
    return displayMs < 0 ? 0 : displayMs;
}

void NotificationService::show(const QString &id, const QString &title, const QString &text, int displayMs,
                               const QStringList &actions)
{
    // A new identifier gets a record with serverId 0, which tells Notify to replace nothing; an
    // answered one passes its number, so that notice is updated in place.
    Shown &shown = m_shown[id];
    const uint replaces = shown.serverId;
    // Showing the notice again revokes a close that still waits for the number.
    shown.closeWhenKnown = false;
    // The earlier timer would close the new notice too soon. The QPointer turns null with it, so a
    // notice without a time keeps no stale pointer.
    delete shown.timer.data();
    if (displayMs > 0) {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, id] { close(id); });
        timer->start(displayMs);
        shown.timer = timer;
    }

    QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName(), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral(VELMORA_DESKTOP_ID)},
                            {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    // Keys and labels alternate: one action "Sil" gives default, Göster, action-0, Sil.
    QStringList keys{clickAction(), tr("Göster")};
    for (qsizetype i = 0; i < actions.size(); ++i)
        keys << actionKey(int(i)) << actions.at(i);
    // The body may be read as markup: the page's text is shown as it was written.
    call << QStringLiteral("Velmora Alarm") << replaces << QStringLiteral("velmora-alarm") << title
         << text.toHtmlEscaped() << keys << hints << expireTimeout(displayMs);
    // The watcher is a child of this object, so no reply runs the lambda after the object's
    // destruction.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        const auto it = m_shown.find(id);
        if (reply.isError()) {
            if (!m_failureLogged)
                qCWarning(lcNotifications, "The desktop's notification service does not answer: %s",
                          qPrintable(reply.error().message()));
            m_failureLogged = true;
            if (it != m_shown.end()) forget(id);
            return;
        }
        // The record can go while a replacing Notify is under way, when NotificationClosed comes
        // for the old number. The new notice then belongs to no record and is taken down.
        if (it == m_shown.end()) {
            closeOnService(reply.value());
            return;
        }
        it->serverId = reply.value();
        if (it->closeWhenKnown) {
            forget(id);
            closeOnService(reply.value());
        }
    });
}

void NotificationService::close(const QString &id)
{
    // "-1" means every notice. The keys are a copy and each is looked up again, because forget()
    // erases from the hash and a slot of closed() may change it further.
    const QStringList ids = id == QLatin1String("-1") ? m_shown.keys() : QStringList{id};
    for (const QString &one : ids) {
        const auto it = m_shown.find(one);
        if (it == m_shown.end() || it->closeWhenKnown) continue;
        if (!it->serverId) {
            // Closed once the service names it.
            it->closeWhenKnown = true;
            delete it->timer.data();
            continue;
        }
        const uint serverId = it->serverId;
        // With the record gone, the NotificationClosed that follows the call below matches
        // nothing, and closed() is not emitted twice.
        forget(one);
        closeOnService(serverId);
    }
}

bool NotificationService::isShown(const QString &id) const
{
    if (id == QLatin1String("-1"))
        return std::any_of(m_shown.cbegin(), m_shown.cend(), [](const Shown &s) { return !s.closeWhenKnown; });
    const auto it = m_shown.constFind(id);
    return it != m_shown.cend() && !it->closeWhenKnown;
}

QString NotificationService::idOf(uint serverId) const
{
    // Records that wait for their number hold 0, so 0 must match none of them.
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it)
        if (serverId && it->serverId == serverId) return it.key();
    return QString();
}

void NotificationService::forget(const QString &id)
{
    const auto it = m_shown.find(id);
    if (it == m_shown.end()) return;
    delete it->timer.data();
    m_shown.erase(it);
    // Emitted last, so that a slot which shows the same identifier again starts with a new record.
    Q_EMIT closed(id);
}

void NotificationService::closeOnService(uint serverId)
{
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName(),
                                                       QStringLiteral("CloseNotification"));
    call << serverId;
    m_bus.send(call);
}

void NotificationService::onActionInvoked(uint serverId, const QString &action)
{
    // The signal may concern another program's notice, whose number has no record here.
    const QString id = idOf(serverId);
    if (id.isEmpty()) return;
    int index = -1;
    if (action != clickAction()) {
        bool number = false;
        // "action-0" less its last character is the prefix "action-", so "action-2" gives index 2
        // and "action-x" is ignored. An index of -1 stands for the click on the body.
        const QString prefix = actionKey(0).chopped(1);
        if (action.startsWith(prefix)) index = action.mid(prefix.size()).toInt(&number);
        if (!number || index < 0) return;
    }
    // The service hands a token over with the click: the window that comes forward uses it.
    if (!m_activationToken.isEmpty()) qputenv("XDG_ACTIVATION_TOKEN", m_activationToken.toUtf8());
    // A token serves one click; kept, it would be exported again at the next.
    m_activationToken.clear();
    if (index < 0)
        Q_EMIT clicked(id);
    else
        Q_EMIT actionClicked(id, index);
}

void NotificationService::onNotificationClosed(uint serverId, uint)
{
    if (const QString id = idOf(serverId); !id.isEmpty()) forget(id);
}

void NotificationService::onActivationToken(uint serverId, const QString &token)
{
    // The token comes in a signal of its own and waits here for the ActionInvoked that uses it.
    if (!idOf(serverId).isEmpty()) m_activationToken = token;
}

} // namespace platform::wayland
