#pragma once

#include "platform/NoticeService.h"

#include <QDBusConnection>
#include <QHash>
#include <QPointer>
#include <QTimer>

namespace platform::wayland {

// The desktop's notification service (org.freedesktop.Notifications) as the program's pop-ups: the
// notice's title and text, a "default" action that is the click on the pop-up, and the pop-up's time.
// The program closes a notice itself when its time is up, since services differ in whether they honour
// the time they are given; a notice of the same identifier replaces the one shown.
class NotificationService final : public NoticeService {
    Q_OBJECT
public:
    static QString serviceName() { return QStringLiteral("org.freedesktop.Notifications"); }
    static QString objectPath() { return QStringLiteral("/org/freedesktop/Notifications"); }
    static QString interfaceName() { return QStringLiteral("org.freedesktop.Notifications"); }
    // The action the service reports for a click on the notice's body.
    static QString clickAction() { return QStringLiteral("default"); }

    explicit NotificationService(const QDBusConnection &bus, QObject *parent = nullptr);
    ~NotificationService() override;

    void show(const QString &id, const QString &title, const QString &text, int displayMs,
              const QStringList &actions = {}) override;
    // The action the service reports for the notice's action of this index.
    static QString actionKey(int action) { return QStringLiteral("action-%1").arg(action); }
    void close(const QString &id) override;
    bool isShown(const QString &id) const override;

    // The service's time for a notice's displayMs: 0 (until closed) for -1.
    static int expireTimeout(int displayMs);

private Q_SLOTS:
    // The service's signals (QtDBus connects them by name).
    void onActionInvoked(uint serverId, const QString &action);
    void onNotificationClosed(uint serverId, uint reason);
    void onActivationToken(uint serverId, const QString &token);

private:
    struct Shown {
        uint serverId = 0; // 0 while the service has not answered
        bool closeWhenKnown = false;
        QPointer<QTimer> timer;
    };
    QString idOf(uint serverId) const;
    void forget(const QString &id);
    void closeOnService(uint serverId);

    QDBusConnection m_bus;
    QHash<QString, Shown> m_shown;
    QString m_activationToken;
    bool m_failureLogged = false;
};

} // namespace platform::wayland
