/*
 * Holds the proxy and header settings in force and spreads a change of them to where they take
 * effect. The constructor reads the first set from the settings file; the dialog is filled from
 * m_current, and its Ok leads to apply. That replaces m_current and then sets Qt's application
 * proxy, the interceptor's header and the settings for the next start. Later, when an attached
 * page reports that a proxy wants credentials, they are taken from m_current, so it has to be up
 * to date before the proxy changes.
 */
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

} // namespace

NetworkPreferences::NetworkPreferences(browser::RequestInterceptor *interceptor, QString settingsFile,
                                       QWidget *dialogParent, QObject *parent)
    : QObject(parent), m_interceptor(interceptor), m_settingsFile(std::move(settingsFile)), m_dialogParent(dialogParent)
{
    // What this run started with.
    const settings::SettingsFile file(m_settingsFile);
    const browser::ProxyStartup started =
        browser::ProxyStartup::read([&file](const QString &name) { return file.readValue(name, {}); });
    m_current = ProxyPreferences::fromStartup(started);
    // Fixed for the whole run: apply may rewrite the file later, but this keeps telling what the
    // engine started with.
    m_startedWithSwitches = !started.switches().isEmpty();
}

void NetworkPreferences::attach(QWebEnginePage *page)
{
    if (page) connect(page, &QWebEnginePage::proxyAuthenticationRequired, this, &NetworkPreferences::answerCredentials);
}

void NetworkPreferences::openDialog()
{
    // The dialog is made once and used again, and its accepted signal is connected only here;
    // connecting at each opening would apply one Ok several times.
    if (!m_dialog) {
        m_dialog = new PreferencesDialog(m_dialogParent);
        m_dialog->setStartedWithProxySwitches(m_startedWithSwitches);
        connect(m_dialog, &QDialog::accepted, this, [this] { apply(m_dialog->values()); });
    }
    // Filled anew at each opening, so edits dropped with Cancel do not come back.
    m_dialog->setValues(m_current);
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void NetworkPreferences::apply(const ProxyPreferences &preferences)
{
    // Kept because m_current is overwritten next, and applyHeader needs the old header name to
    // take that header away.
    const ProxyPreferences previous = m_current;
    m_current = preferences;
    // The credentials may have changed, so a proxy that refused the old ones gets the new ones.
    m_answered.clear();
    applyProxy(preferences);
    applyHeader(previous);
    storeStartSettings(preferences);
}

// Sets what can change while the program runs. The cases left for the next start do not touch the
// running proxy, so the one before stays in use until then.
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

// Changing "X-One" to "X-Two" first gives "X-One" an empty value and then sets "X-Two". Changing
// it to "x-one" only sets the value, as header names do not differ by case. A header without a
// name or a value is not sent.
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
    const browser::ProxyStartup wanted = p.toStartup();
    // The file is left alone when it holds these already.
    if (browser::ProxyStartup::read([&file](const QString &name) { return file.readValue(name, {}); }) == wanted)
        return;
    // Stops at the first entry that cannot be written, and lastError then holds the reason.
    for (const auto &[name, value] : wanted.entries()) {
        QString error;
        if (!file.writeValue(name, value, &error)) {
            m_lastError = error;
            qCWarning(lcPreferences) << "The proxy settings for the next start were not kept:" << error;
            return;
        }
    }
}

// The first request of a proxy host gets the user name and password and puts the host into
// m_answered; a second one from the same host is cancelled, until apply clears the set. With a
// type other than fixed servers there are no credentials to give, so the request is cancelled at
// once.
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
