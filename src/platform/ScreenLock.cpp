/*
 * Merges two D-Bus sources into one locked state and signals only when the merged state flips. The
 * screen saver's signal and logind's LockedHint each set a flag of their own, and both pass
 * through update(). The logind side is a chain of asynchronous replies: find the session's path,
 * subscribe to its property changes, then read the present value. It needs a running event loop,
 * and until the answers come its flag stays false.
 */
#include "platform/ScreenLock.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>

#include <unistd.h>

namespace platform {
namespace {
const QString Login1 = QStringLiteral("org.freedesktop.login1");
const QString Login1Session = QStringLiteral("org.freedesktop.login1.Session");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");
} // namespace

ScreenLock::ScreenLock(Source source, QObject *parent) : QObject(parent)
{
    if (source == Source::Buses) watchBuses();
}

void ScreenLock::watchBuses()
{
    QDBusConnection session = QDBusConnection::sessionBus();
    // The empty service name accepts the signal from whichever program on the bus sends it.
    if (session.isConnected())
        session.connect(QString(), QStringLiteral("/org/freedesktop/ScreenSaver"),
                        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
                        SLOT(onActiveChanged(bool)));

    QDBusConnection system = QDBusConnection::systemBus();
    if (!system.isConnected()) return;
    // The program's own session; a process outside any session has none and hears nothing.
    QDBusMessage call = QDBusMessage::createMethodCall(Login1, QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("GetSessionByPID"));
    // The argument's D-Bus type has to be an unsigned 32-bit integer, which a plain pid_t would
    // not give.
    call << quint32(::getpid());
    // The watcher is a child of this object, so destroying the object drops a pending answer
    // instead of running the lambda on it.
    auto *watcher = new QDBusPendingCallWatcher(system.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError()) return;
        const QString path = reply.value().path();
        QDBusConnection bus = QDBusConnection::systemBus();
        // Subscribes before asking for the value; the other way round, a change between the two
        // would be missed.
        bus.connect(Login1, path, Properties, QStringLiteral("PropertiesChanged"), this,
                    SLOT(onSessionProperties(QString, QVariantMap, QStringList)));
        QDBusMessage get = QDBusMessage::createMethodCall(Login1, path, Properties, QStringLiteral("Get"));
        get << Login1Session << QStringLiteral("LockedHint");
        auto *first = new QDBusPendingCallWatcher(bus.asyncCall(get), this);
        connect(first, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *f) {
            f->deleteLater();
            const QDBusPendingReply<QDBusVariant> value = *f;
            if (!value.isError()) setLockedHint(value.value().variant().toBool());
        });
    });
}

void ScreenLock::update(bool &flag, bool value)
{
    // Taken before the write, because flag is one of the two members locked() reads. If the screen
    // saver is already active and the hint turns true, locked() stays true and nothing is emitted;
    // the signal comes once both are false.
    const bool before = locked();
    flag = value;
    if (locked() != before) Q_EMIT lockedChanged(locked());
}

void ScreenLock::setScreenSaverActive(bool active)
{
    update(m_screenSaverActive, active);
}

void ScreenLock::setLockedHint(bool locked)
{
    update(m_lockedHint, locked);
}

void ScreenLock::onActiveChanged(bool active)
{
    setScreenSaverActive(active);
}

void ScreenLock::onSessionProperties(const QString &interface, const QVariantMap &changed, const QStringList &)
{
    if (interface != Login1Session) return;
    // The map holds only the properties that changed, so a missing LockedHint means the flag keeps
    // its value.
    if (const auto it = changed.constFind(QStringLiteral("LockedHint")); it != changed.constEnd())
        setLockedHint(it->toBool());
}

} // namespace platform
