#pragma once

#include "platform/GlobalHotKey.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace platform::portal {

// The hot key through the desktop's shortcuts portal (org.freedesktop.portal.GlobalShortcuts), where the
// desktop offers it: a session holds one shortcut, "show", whose trigger the desktop may let the user
// change. Where the portal is not offered (or refuses), the fallback takes the key, when there is one;
// with neither, unavailable() tells so once.
//
// The portal answers later: registerKey() succeeds while the portal may still bind the key, and the
// binding (or the fallback) follows.
class PortalHotKey final : public GlobalHotKey {
    Q_OBJECT
public:
    static QString serviceName() { return QStringLiteral("org.freedesktop.portal.Desktop"); }
    static QString objectPath() { return QStringLiteral("/org/freedesktop/portal/desktop"); }
    static QString interfaceName() { return QStringLiteral("org.freedesktop.portal.GlobalShortcuts"); }
    static QString shortcutId() { return QStringLiteral("show"); }
    // The session's token: KDE lists the shortcuts under it.
    static QString sessionToken() { return QStringLiteral("velmora_alarm"); }

    enum class Way { Asking, Portal, Fallback, None };
    Q_ENUM(Way)

    // fallback: owned; null for none.
    PortalHotKey(const QDBusConnection &bus, GlobalHotKey *fallback, QObject *parent = nullptr);
    ~PortalHotKey() override;

    bool registerKey(QChar letter) override;
    void unregisterKey() override;
    bool isRegistered() const override;
    QChar letter() const override;

    // How the key is bound: still asking the portal, through it, through the fallback, not at all.
    Way way() const { return m_way; }
    // The trigger in the shortcuts' notation, "CTRL+ALT+x" (a lower-case letter: Qt's "Ctrl+Alt+X"
    // binds no key there).
    static QString trigger(QChar letter);
    // The user's text for unavailable().
    static QString unavailableText(QChar letter);
    // Whether a listed shortcut's trigger_description ("Ctrl+Alt+X", KDE's; a list separated by commas)
    // names the trigger of letter.
    static bool describesTrigger(const QString &description, QChar letter);

Q_SIGNALS:
    // The portal has bound the shortcut, or the key went to the fallback: way() tells which.
    void wayChanged(platform::portal::PortalHotKey::Way way);

private Q_SLOTS:
    // The portal's signals (QtDBus connects them by name).
    void onResponse(uint response, const QVariantMap &results);
    void onActivated(const QDBusObjectPath &session, const QString &shortcut, qulonglong timestamp,
                     const QVariantMap &options);

private:
    enum class Step { None, CreateSession, ListShortcuts, BindShortcuts };
    void probed(bool offered);
    void createSession();
    void listShortcuts();
    void bindShortcuts();
    // The session's shortcuts hold ours on its letter: binding it again would only ask the user again.
    void listed(const QVariant &shortcuts);
    // kept: the trigger that the desktop kept instead of the one asked for; empty when it took that one.
    void bound(const QString &kept = {});
    // Calls method; its Response comes on the request object that handle_token names.
    void request(Step step, const QString &method, const QList<QVariant> &arguments, const QString &token);
    void watchRequest(const QString &path);
    void unwatchRequest();
    void portalFailed(const QString &why);
    void useFallback();
    void closeSession();
    void setWay(Way way);
    QVariant shortcuts() const;

    QDBusConnection m_bus;
    GlobalHotKey *m_fallback;
    Way m_way = Way::Asking;
    bool m_offered = false;
    bool m_probed = false;
    bool m_bound = false;
    bool m_toldUnavailable = false;
    QChar m_letter;
    Step m_step = Step::None;
    QString m_requestPath;
    QString m_session;
    int m_serial = 0;
};

} // namespace platform::portal
