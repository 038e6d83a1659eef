#include "tools/network/NetworkPreferences.h"

#include "browser/ProxyStartup.h"
#include "browser/RequestInterceptor.h"
#include "settings/SettingsFile.h"
#include "tools/network/PreferencesDialog.h"

#include <QAuthenticator>
#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QUrl>
#include <QWebEnginePage>

namespace tools {
namespace {

Q_LOGGING_CATEGORY(lcPreferences, "velmora.preferences", QtWarningMsg)

// The dialog's settings that the settings file gives back at start.
ProxyPreferences fromStartup(const browser::ProxyStartup &s)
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

browser::ProxyStartup toStartup(const ProxyPreferences &p)
{
    using Mode = browser::ProxyStartup::Mode;
    browser::ProxyStartup s;
    s.maxConnections = p.maxConnections;
    switch (p.type) {
    case ProxyPreferences::Type::AutoDetect:
        s.mode = Mode::AutoDetect;
        break;
    case ProxyPreferences::Type::PacScript:
        if (!p.scriptUrl.trimmed().isEmpty()) {
            s.mode = Mode::PacScript;
            s.pacUrl = p.scriptUrl.trimmed();
        }
        break;
    case ProxyPreferences::Type::FixedServers:
        // HTTP and SOCKS5 without a bypass list apply at run time; the next start needs nothing.
        if (p.scheme == ProxyPreferences::Scheme::Socks4 || !p.bypassList.trimmed().isEmpty()) {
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

} // namespace

NetworkPreferences::NetworkPreferences(browser::RequestInterceptor *interceptor, QString settingsFile,
                                       QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_interceptor(interceptor), m_settingsFile(std::move(settingsFile)), m_dialogParent(dialogParent)
{
    // What this run started with.
    const settings::SettingsFile file(m_settingsFile);
    const browser::ProxyStartup started =
        browser::ProxyStartup::read([&file](const QString &name) { return file.readValue(name, {}); });
    m_current = fromStartup(started);
    m_startedWithSwitches = !started.switches().isEmpty();
}

void NetworkPreferences::attach(QWebEnginePage *page)
{
    if (page) connect(page, &QWebEnginePage::proxyAuthenticationRequired, this, &NetworkPreferences::answerCredentials);
}

void NetworkPreferences::openDialog()
{
    if (!m_dialog) {
        m_dialog = new PreferencesDialog(m_dialogParent);
        m_dialog->setStartedWithProxySwitches(m_startedWithSwitches);
        connect(m_dialog, &QDialog::accepted, this, [this] { apply(m_dialog->values()); });
    }
    m_dialog->setValues(m_current);
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void NetworkPreferences::apply(const ProxyPreferences &preferences)
{
    const ProxyPreferences previous = m_current;
    m_current = preferences;
    m_answered.clear();
    applyProxy(preferences);
    applyHeader(previous);
    storeStartSettings(preferences);
}

void NetworkPreferences::applyProxy(const ProxyPreferences &p)
{
    switch (p.type) {
    case ProxyPreferences::Type::Direct:
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        break;
    case ProxyPreferences::Type::System:
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        break;
    case ProxyPreferences::Type::FixedServers:
        if (p.scheme == ProxyPreferences::Scheme::Socks4) break; // at the next start
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        // The credentials are given when the engine asks for them.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(
            p.scheme == ProxyPreferences::Scheme::Socks5 ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy,
            p.server, quint16(p.port)));
        break;
    case ProxyPreferences::Type::AutoDetect:
    case ProxyPreferences::Type::PacScript:
        break; // at the next start
    }
}

void NetworkPreferences::applyHeader(const ProxyPreferences &previous)
{
    if (!m_interceptor) return;
    const QByteArray name = m_current.headerName.toUtf8();
    const QByteArray value = m_current.headerValue.toUtf8();
    const bool send = !name.isEmpty() && !value.isEmpty();
    const QByteArray oldName = previous.headerName.toUtf8();
    if (!oldName.isEmpty() && (!send || oldName.compare(name, Qt::CaseInsensitive) != 0))
        m_interceptor->setExtraHeader(oldName, {});
    if (send) m_interceptor->setExtraHeader(name, value);
}

void NetworkPreferences::storeStartSettings(const ProxyPreferences &p)
{
    m_lastError.clear();
    const settings::SettingsFile file(m_settingsFile);
    const browser::ProxyStartup wanted = toStartup(p);
    // The file is left alone when it holds these already.
    if (browser::ProxyStartup::read([&file](const QString &name) { return file.readValue(name, {}); }) == wanted)
        return;
    for (const auto &[name, value] : wanted.entries()) {
        QString error;
        if (!file.writeValue(name, value, &error)) {
            m_lastError = error;
            qCWarning(lcPreferences) << "The proxy settings for the next start were not kept:" << error;
            return;
        }
    }
}

void NetworkPreferences::answerCredentials(const QUrl &, QAuthenticator *authenticator, const QString &proxyHost)
{
    if (!authenticator) return;
    // Asked again for the same proxy: it refused them, and giving them again would only repeat that.
    const bool refused = m_answered.contains(proxyHost);
    if (m_current.type != ProxyPreferences::Type::FixedServers || refused) {
        if (refused) qCInfo(lcPreferences) << "The proxy" << proxyHost << "refused the credentials of the preferences";
        // A null authenticator cancels; one left as it came would send empty credentials, and the engine
        // would ask again and again.
        *authenticator = QAuthenticator();
        return;
    }
    m_answered.insert(proxyHost);
    authenticator->setUser(m_current.username);
    authenticator->setPassword(m_current.password);
}

} // namespace tools
