#include "tools/network/ProxyPreferences.h"

#include <QJsonArray>

namespace tools {
namespace {

QString typeName(ProxyPreferences::Type type)
{
    switch (type) {
    case ProxyPreferences::Type::Direct:
        return QStringLiteral("direct");
    case ProxyPreferences::Type::AutoDetect:
        return QStringLiteral("auto_detect");
    case ProxyPreferences::Type::System:
        return QStringLiteral("system");
    case ProxyPreferences::Type::FixedServers:
        return QStringLiteral("fixed_servers");
    case ProxyPreferences::Type::PacScript:
        return QStringLiteral("pac_script");
    }
    return {};
}

QString schemeName(ProxyPreferences::Scheme scheme)
{
    switch (scheme) {
    case ProxyPreferences::Scheme::Http:
        return QStringLiteral("http");
    case ProxyPreferences::Scheme::Socks4:
        return QStringLiteral("socks4");
    case ProxyPreferences::Scheme::Socks5:
        return QStringLiteral("socks5");
    }
    return {};
}

} // namespace

QString ProxyPreferences::fixedServerString() const
{
    const QString hostPort = server + u':' + QString::number(port);
    switch (scheme) {
    case Scheme::Socks4:
        return QStringLiteral("socks4://") + hostPort;
    case Scheme::Socks5:
        return QStringLiteral("socks5://") + hostPort;
    case Scheme::Http:
        break;
    }
    return hostPort;
}

bool ProxyPreferences::parsePort(const QString &text, int *port)
{
    if (text.isEmpty() || text.size() > 5) return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    const int value = text.toInt();
    if (value < 1 || value > 65535) return false;
    if (port) *port = value;
    return true;
}

QString ProxyPreferences::portError(const QString &text)
{
    return u'\'' + text + QStringLiteral("' is not a valid integer value");
}

QStringList ProxyPreferences::waitingForStart(bool startedWithProxySwitches) const
{
    QStringList out;
    if (type == Type::AutoDetect || type == Type::PacScript || (type == Type::System && startedWithProxySwitches))
        out << QStringLiteral("type");
    if (type == Type::FixedServers && scheme == Scheme::Socks4) out << QStringLiteral("scheme");
    if (type == Type::FixedServers && !bypassList.trimmed().isEmpty()) out << QStringLiteral("bypassList");
    return out;
}

QJsonObject ProxyPreferences::description(bool startedWithProxySwitches) const
{
    return {
        {QStringLiteral("type"), typeName(type)},
        {QStringLiteral("scheme"), schemeName(scheme)},
        {QStringLiteral("server"), server},
        {QStringLiteral("port"), port},
        {QStringLiteral("fixedServer"), fixedServerString()},
        {QStringLiteral("username"), username},
        {QStringLiteral("passwordSet"), !password.isEmpty()},
        {QStringLiteral("scriptUrl"), scriptUrl},
        {QStringLiteral("bypassList"), bypassList},
        {QStringLiteral("maxConnectionsPerProxy"), maxConnections},
        {QStringLiteral("maxConnectionsPerProxyApplied"), !maxConnectionsUnsupported()},
        {QStringLiteral("customHeaderName"), headerName},
        {QStringLiteral("customHeaderValue"), headerValue},
        {QStringLiteral("waitingForNextStart"), QJsonArray::fromStringList(waitingForStart(startedWithProxySwitches))}};
}

} // namespace tools
