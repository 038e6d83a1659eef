#pragma once

#include "tools/Host.h"

#include <QObject>

namespace tools {

class CookieFlush;
class DevToolsResults;

// What the browser keeps of the sites: its cache, the storage of the current address, and the cookies
// written to disk now.
class BrowsingData : public QObject {
    Q_OBJECT
public:
    BrowsingData(Host host, DevToolsResults *results, QObject *parent = nullptr);

    void clearCache();
    void clearStorageForAddress();
    void flushCookies();

    CookieFlush *cookieFlush() const { return m_cookies; }

private:
    Host m_host;
    DevToolsResults *m_results;
    CookieFlush *m_cookies;
};

} // namespace tools
