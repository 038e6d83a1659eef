#pragma once

#include <QObject>
#include <QVariantMap>

namespace platform {

// Whether the screen is locked, as the desktop announces it: the screen saver's ActiveChanged on the
// session bus (org.freedesktop.ScreenSaver) and logind's LockedHint of the program's session on the
// system bus. Without a bus it stays unlocked and says nothing.
class ScreenLock : public QObject {
    Q_OBJECT
public:
    enum class Source { Buses, None };
    explicit ScreenLock(Source source, QObject *parent = nullptr);

    bool locked() const { return m_screenSaverActive || m_lockedHint; }
    // What the screen saver says; public for desktops without these buses (and the tests' fake).
    void setScreenSaverActive(bool active);
    void setLockedHint(bool locked);

Q_SIGNALS:
    void lockedChanged(bool locked);

private Q_SLOTS:
    // QDBusConnection offers only the string-based connect for bus signals: these are its slots.
    void onActiveChanged(bool active);
    void onSessionProperties(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void watchBuses();
    void update(bool &flag, bool value);

    bool m_screenSaverActive = false;
    bool m_lockedHint = false;
};

} // namespace platform
