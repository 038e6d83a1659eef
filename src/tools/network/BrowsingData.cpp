/*
 * Clears the cache and site storage through DevTools methods, whose results DevToolsResults
 * reports, and flushes cookies through its own CookieFlush, reporting that result itself.
 */
#include "tools/network/BrowsingData.h"

#include "browser/Browser.h"
#include "tools/ResultBox.h"
#include "tools/devtools/DevToolsResults.h"
#include "tools/network/CookieFlush.h"

namespace tools {

// The CookieFlush must take the profile from m_host, as host is already moved from; this relies on
// m_host being declared before m_cookies.
BrowsingData::BrowsingData(Host host, DevToolsResults *results, QObject *parent)
    : QObject(parent), m_host(std::move(host)), m_results(results), m_cookies(new CookieFlush(m_host.profile, this))
{
}

void BrowsingData::clearCache()
{
    m_results->execute(QStringLiteral("Network.clearBrowserCache"));
}

void BrowsingData::clearStorageForAddress()
{
    // The host's address text comes first; the browser is needed only when that callback is not
    // set.
    const QString address = m_host.addressText ? m_host.addressText() : m_host.browser->visibleUrl().toString();
    m_results->execute(QStringLiteral("Storage.clearDataForOrigin"),
                       {{QStringLiteral("origin"), address}, {QStringLiteral("storageTypes"), QStringLiteral("all")}});
}

void BrowsingData::flushCookies()
{
    m_cookies->flush([this](bool ok) {
        showResultBox(m_host.window,
                      ok ? QStringLiteral("The cookies were flushed successfully")
                         : QStringLiteral("There was a problem flushing the cookies."),
                      QStringLiteral("PageToolsResult"));
    });
}

} // namespace tools
