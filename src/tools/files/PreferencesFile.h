#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>

class QWebEnginePage;
class QWebEngineProfile;

namespace browser {
class RequestInterceptor;
}

namespace tools {

// What the browser really runs with, as one JSON document: the engine keeps no preference tree that
// could be written out, so this gathers the profile, the page's settings, the proxy, the custom header,
// zoom, colour scheme, audio, downloads and the engine's own preference file of the profile folder.
// Passwords are never written.
struct PreferencesFile {
    QWebEngineProfile *profile = nullptr;
    QWebEnginePage *page = nullptr;
    browser::RequestInterceptor *interceptor = nullptr;
    QString colorScheme; // "System", "Light" or "Dark"
    bool downloadsAllowed = false;
    QJsonObject proxyDescription; // the preferences dialog's own description, when it gives one

    QJsonObject toJson() const;
    QByteArray toText() const; // pretty-printed
    // The proxy Qt's network layer uses, without its password.
    static QJsonObject applicationProxy();
};

} // namespace tools
