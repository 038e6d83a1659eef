#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace browser {
struct ProxyStartup;
}

namespace tools {

// What the preferences dialog sets: the proxy, the connections per proxy and a custom request header.
struct ProxyPreferences {
    // In the order of the dialog's type list.
    enum class Type { Direct, AutoDetect, System, FixedServers, PacScript };
    enum class Scheme { Http, Socks4, Socks5 };

    Type type = Type::System;
    Scheme scheme = Scheme::Http;
    QString server;
    int port = 80;
    QString username;
    QString password; // kept in memory only
    QString scriptUrl;
    QString bypassList;
    int maxConnections = 32; // 7 to 99
    QString headerName;
    QString headerValue;

    // The proxy server as the engine takes it: "socks4://" or "socks5://" + server + ":" + port for the
    // SOCKS schemes, server + ":" + port for HTTP.
    QString fixedServerString() const;
    // The port box's text as a port (1 to 65535); false for anything else.
    static bool parsePort(const QString &text, int *port);
    // The error for a port text that parsePort refuses.
    static QString portError(const QString &text);

    // Which settings the engine takes only at the next start ("type", "scheme", "bypassList"), and
    // whether the connections per proxy differ from the engine's default, which it cannot be told at all.
    // A run that started with proxy switches keeps them over the system's settings until it ends.
    QStringList waitingForStart(bool startedWithProxySwitches = false) const;
    bool maxConnectionsUnsupported() const { return maxConnections != 32; }
    // The dialog's note on what waits for the next start and what is kept only; empty: nothing.
    QStringList startNote(bool startedWithProxySwitches = false) const;

    // The settings that the settings file gives back at start, and the ones it keeps for the next start.
    static ProxyPreferences fromStartup(const browser::ProxyStartup &startup);
    browser::ProxyStartup toStartup() const;

    // The settings as data for the saved preferences: everything but the password, of which only
    // whether one is set.
    QJsonObject description(bool startedWithProxySwitches = false) const;

    bool operator==(const ProxyPreferences &) const = default;
};

} // namespace tools
