#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>

class QDBusServiceWatcher;

namespace platform {

// Whether the session shows the program's tray icon: a StatusNotifierItem host's watcher
// (org.kde.StatusNotifierWatcher: KDE, swaybar, GNOME's AppIndicator extension) on the session bus, or an
// XEmbed tray manager (_NET_SYSTEM_TRAY_S<n>) on X11; followed while the program runs. GNOME has neither
// without an extension.
//
// Qt 6.4's QSystemTrayIcon::isSystemTrayAvailable() does not do: on xcb it asks whether the watcher has a
// host once per process (the platform theme keeps the answer) and otherwise whether the xcb plugin's tray
// tracker knows a manager window, and it tells no change. Qt's icon takes the kind of tray it found when it
// was made for good, so the watch follows that kind: the watcher where it was there at start, else the
// XEmbed manager.
class TrayHostWatch : public QObject {
    Q_OBJECT
public:
    explicit TrayHostWatch(const QDBusConnection &bus, QObject *parent = nullptr);

    bool available() const { return m_statusNotifierAtStart ? m_statusNotifier : m_xembed; }

    static QString watcherService() { return QStringLiteral("org.kde.StatusNotifierWatcher"); }

Q_SIGNALS:
    void availableChanged(bool available);

protected:
    // An XEmbed tray manager came or went (the X11 desktop's part).
    void setXEmbedManager(bool present);

private:
    void setStatusNotifier(bool present);
    void update(const std::function<void()> &change);

    bool m_statusNotifierAtStart = false;
    bool m_statusNotifier = false;
    bool m_xembed = false;
    QDBusServiceWatcher *m_watcher = nullptr;
};

} // namespace platform
