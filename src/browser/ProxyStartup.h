#pragma once

#include <QByteArrayList>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace browser {

// The proxy settings that the engine takes only when it starts (auto-detection, a PAC script, a SOCKS4
// server, a bypass list), kept in the settings file between runs and turned into the engine's switches
// before the application object exists.
struct ProxyStartup {
    enum class Mode { None, AutoDetect, PacScript, FixedServers };
    Mode mode = Mode::None;
    QString server;     // FixedServers: "socks4://host:port", "socks5://host:port" or "host:port"
    QString pacUrl;     // PacScript
    QString bypassList; // FixedServers
    // Kept for the preferences dialog only: the engine has no switch for the connections per proxy.
    int maxConnections = 32; // settings::keys::ProxyMaxConnections's default

    // The names of the settings file's entries.
    static QString modeKey();
    static QString serverKey();
    static QString pacUrlKey();
    static QString bypassListKey();
    static QString maxConnectionsKey();

    // From the settings file's values (value(name) gives "" for a missing entry).
    static ProxyStartup read(const std::function<QString(const QString &)> &value);
    // Each entry's name and value; an empty value removes the entry.
    QList<QPair<QString, QString>> entries() const;
    // The engine's switches, e.g. "--proxy-server=socks4://10.0.0.5:1080". Whitespace is taken out of
    // every value, so a value can never become a switch of its own.
    QByteArrayList switches() const;

    bool operator==(const ProxyStartup &) const = default;
};

} // namespace browser
