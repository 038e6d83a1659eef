/*
 * Carries the start-up proxy settings between the stored text entries, the struct and the engine's
 * switches. read() fetches each entry through the caller's function and blanks what does not fit
 * the mode. entries() gives the names and values to store, and switches() the engine's arguments.
 * Both look at the mode again, so leftover fields in a struct that did not come from read() have
 * no effect.
 */
#include "browser/ProxyStartup.h"

#include "settings/Keys.h"

#include <QUrl>

namespace browser {
namespace {

QString modeName(ProxyStartup::Mode mode)
{
    switch (mode) {
    case ProxyStartup::Mode::AutoDetect:
        return QStringLiteral("auto_detect");
    case ProxyStartup::Mode::PacScript:
        return QStringLiteral("pac_script");
    case ProxyStartup::Mode::FixedServers:
        return QStringLiteral("fixed_servers");
    case ProxyStartup::Mode::None:
        break;
    }
    return {};
}

// The switches are later joined with spaces into one environment variable, so a space inside a
// value would end it there: "a:80, b:81" becomes "a:80,b:81".
QByteArray withoutSpaces(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace()) out += c;
    return out.toUtf8();
}

} // namespace

QString ProxyStartup::modeKey()
{
    return settings::keys::ProxyStartMode.nameString();
}

QString ProxyStartup::serverKey()
{
    return settings::keys::ProxyStartServer.nameString();
}

QString ProxyStartup::pacUrlKey()
{
    return settings::keys::ProxyStartPacUrl.nameString();
}

QString ProxyStartup::bypassListKey()
{
    return settings::keys::ProxyStartBypassList.nameString();
}

QString ProxyStartup::maxConnectionsKey()
{
    return settings::keys::ProxyMaxConnections.nameString();
}

ProxyStartup ProxyStartup::read(const std::function<QString(const QString &)> &value)
{
    ProxyStartup s;
    const QString mode = value(modeKey()).trimmed();
    // Text that matches none of the three names, an empty entry included, leaves the mode at None.
    for (Mode m : {Mode::AutoDetect, Mode::PacScript, Mode::FixedServers})
        if (mode.compare(modeName(m), Qt::CaseInsensitive) == 0) s.mode = m;
    s.server = value(serverKey());
    s.pacUrl = value(pacUrlKey());
    s.bypassList = value(bypassListKey());
    // Text that gives no number keeps the struct's default.
    if (const std::optional<int> max = settings::keys::ProxyMaxConnections.number(value(maxConnectionsKey())))
        s.maxConnections = *max;
    // An entry that does not fit its mode is not used.
    if (s.mode != Mode::FixedServers) {
        s.server.clear();
        s.bypassList.clear();
    }
    if (s.mode != Mode::PacScript) s.pacUrl.clear();
    // A mode whose address is missing or only whitespace would have nothing to pass on, so it
    // becomes None.
    if ((s.mode == Mode::FixedServers && s.server.trimmed().isEmpty()) ||
        (s.mode == Mode::PacScript && s.pacUrl.trimmed().isEmpty()))
        s.mode = Mode::None;
    return s;
}

QList<QPair<QString, QString>> ProxyStartup::entries() const
{
    // An empty value stands for removal, so mode None and a connection count equal to the key's
    // default leave no entry behind.
    return {{modeKey(), modeName(mode)},
            {serverKey(), mode == Mode::FixedServers ? server : QString()},
            {pacUrlKey(), mode == Mode::PacScript ? pacUrl : QString()},
            {bypassListKey(), mode == Mode::FixedServers ? bypassList : QString()},
            {maxConnectionsKey(), QString::number(maxConnections) == settings::keys::ProxyMaxConnections.defaultValue
                                      ? QString()
                                      : QString::number(maxConnections)}};
}

QByteArrayList ProxyStartup::switches() const
{
    switch (mode) {
    case Mode::AutoDetect:
        return {"--proxy-auto-detect"};
    case Mode::PacScript: {
        const QByteArray url = QUrl::fromUserInput(pacUrl.trimmed()).toEncoded();
        if (url.isEmpty()) return {};
        return {"--proxy-pac-url=" + url};
    }
    case Mode::FixedServers: {
        const QByteArray proxy = withoutSpaces(server);
        if (proxy.isEmpty()) return {};
        QByteArrayList out{"--proxy-server=" + proxy};
        const QByteArray bypass = withoutSpaces(bypassList);
        if (!bypass.isEmpty()) out << "--proxy-bypass-list=" + bypass;
        return out;
    }
    case Mode::None:
        break;
    }
    return {};
}

} // namespace browser
