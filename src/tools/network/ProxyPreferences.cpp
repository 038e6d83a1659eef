/*
 * Translates proxy preferences into the other forms the program needs: the start settings and
 * back, a JSON description, and the note for the dialog. It also holds the rules for what a port
 * is and for which choices have to wait for the next start. waitingForStart is the base of both
 * the description and the note, while toStartup decides for itself what to store, so a change in
 * what applies at run time has to be made in both. Nothing here keeps state beyond the preferences
 * themselves.
 */
#include "tools/network/ProxyPreferences.h"

#include "browser/ProxyStartup.h"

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
    // Reached only with a value outside the enum's listed cases, as one cast from a number could
    // be.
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

// Accepts 1 to 65535 in at most five digits: "00080" gives 80, while "0", "70000" and "+80" are
// refused. The digits are checked one by one because toInt alone would take a sign or spaces
// around the number. On failure *port is left as it was; a null port only asks whether the text is
// valid.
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

// Gives short keys, not words for the user; startNote puts them into words. SOCKS4 with a bypass
// list gives both "scheme" and "bypassList".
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

// Fills in just what the start settings hold. The user name, password and custom header are not
// among what is read here and keep their defaults, as does the type when no mode is set.
ProxyPreferences ProxyPreferences::fromStartup(const browser::ProxyStartup &s)
{
    using Mode = browser::ProxyStartup::Mode;
    ProxyPreferences p;
    p.maxConnections = s.maxConnections;
    switch (s.mode) {
    case Mode::AutoDetect:
        p.type = ProxyPreferences::Type::AutoDetect;
        break;
    case Mode::PacScript:
        p.type = ProxyPreferences::Type::PacScript;
        p.scriptUrl = s.pacUrl;
        break;
    case Mode::FixedServers: {
        p.type = ProxyPreferences::Type::FixedServers;
        p.bypassList = s.bypassList;
        QString rest = s.server;
        for (auto [prefix, scheme] : {std::pair{u"socks4://", ProxyPreferences::Scheme::Socks4},
                                      std::pair{u"socks5://", ProxyPreferences::Scheme::Socks5}})
            if (rest.startsWith(QStringView(prefix), Qt::CaseInsensitive)) {
                p.scheme = scheme;
                rest = rest.mid(QStringView(prefix).size());
            }
        // The last colon, because an IPv6 address has colons of its own: "[::1]:8080" splits into
        // "[::1]" and 8080. For "[::1]" alone the text after the last colon is "1]", which is no
        // port, so the whole is kept as the server and the port stays at its default.
        const qsizetype colon = rest.lastIndexOf(u':');
        int port = 0;
        if (colon > 0 && ProxyPreferences::parsePort(rest.mid(colon + 1), &port)) {
            p.server = rest.left(colon);
            p.port = port;
        } else {
            p.server = rest;
        }
        break;
    }
    case Mode::None:
        break;
    }
    return p;
}

// Stores only what the engine must know at its start. For the other choices the mode stays as a
// new ProxyStartup has it, and just the connection count is carried over.
browser::ProxyStartup ProxyPreferences::toStartup() const
{
    const ProxyPreferences &p = *this;
    using Mode = browser::ProxyStartup::Mode;
    browser::ProxyStartup s;
    s.maxConnections = p.maxConnections;
    switch (p.type) {
    case ProxyPreferences::Type::AutoDetect:
        s.mode = Mode::AutoDetect;
        break;
    case ProxyPreferences::Type::PacScript:
        // A script type without an address would give the engine nothing to load, so it sets no
        // mode.
        if (!p.scriptUrl.trimmed().isEmpty()) {
            s.mode = Mode::PacScript;
            s.pacUrl = p.scriptUrl.trimmed();
        }
        break;
    case ProxyPreferences::Type::FixedServers:
        // HTTP and SOCKS5 without a bypass list apply at run time; the next start needs nothing.
        if (p.scheme == ProxyPreferences::Scheme::Socks4 || !p.bypassList.trimmed().isEmpty()) {
            // The server goes along even for HTTP or SOCKS5, as the bypass list is stored as part
            // of the fixed-servers mode.
            s.mode = Mode::FixedServers;
            s.server = p.fixedServerString();
            s.bypassList = p.bypassList.trimmed();
        }
        break;
    case ProxyPreferences::Type::Direct:
    case ProxyPreferences::Type::System:
        break;
    }
    return s;
}

// SOCKS4 with a bypass list gives "At the next start: SOCKS4, the bypass list." Any key other than
// "type" and "scheme" is worded as the bypass list, so a new key in waitingForStart needs its own
// branch here.
QStringList ProxyPreferences::startNote(bool startedWithProxySwitches) const
{
    QStringList waiting;
    for (const QString &name : waitingForStart(startedWithProxySwitches))
        waiting << (name == u"type"     ? QStringLiteral("the proxy type")
                    : name == u"scheme" ? QStringLiteral("SOCKS4")
                                        : QStringLiteral("the bypass list"));
    QStringList lines;
    if (!waiting.isEmpty()) lines << QStringLiteral("At the next start: ") + waiting.join(QStringLiteral(", ")) + u'.';
    if (maxConnectionsUnsupported())
        lines << QStringLiteral("Connections per proxy: kept only; the engine has no such setting.");
    return lines;
}

} // namespace tools
