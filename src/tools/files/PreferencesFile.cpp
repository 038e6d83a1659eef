/*
 * Turns the live state of a web engine profile, its page and the proxy into one JSON document.
 * toJson() joins the parts made by the helpers with the plain fields of the struct, and toText()
 * formats the result. A null profile, page or interceptor is allowed and gives empty or default
 * values, so the top-level keys stay the same. Everything is read at the time of the call, and
 * nothing is changed.
 */
#include "tools/files/PreferencesFile.h"

#include "browser/RequestInterceptor.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace tools {

namespace {

// The storage, cache and identity settings of the profile; an empty object without a profile.
QJsonObject profileJson(const QWebEngineProfile *profile)
{
    if (!profile) return {};
    // The names are looked up by enumerator value, so their order must match the Qt enumerations.
    const char *cookies[] = {"NoPersistentCookies", "AllowPersistentCookies", "ForcePersistentCookies"};
    const char *cacheTypes[] = {"MemoryHttpCache", "DiskHttpCache", "NoCache"};
    // A value outside the table is written as its number: for the cache types, 1 gives
    // "DiskHttpCache" and 3 would give "3". count must be the length of the table passed in.
    const auto name = [](const char *const *names, int count, int value) {
        return value >= 0 && value < count ? QString::fromLatin1(names[value]) : QString::number(value);
    };
    return {
        {QStringLiteral("name"), profile->storageName()},
        {QStringLiteral("offTheRecord"), profile->isOffTheRecord()},
        {QStringLiteral("persistentStoragePath"), profile->persistentStoragePath()},
        {QStringLiteral("cachePath"), profile->cachePath()},
        {QStringLiteral("downloadPath"), profile->downloadPath()},
        {QStringLiteral("persistentCookiesPolicy"), name(cookies, 3, int(profile->persistentCookiesPolicy()))},
        {QStringLiteral("httpCacheType"), name(cacheTypes, 3, int(profile->httpCacheType()))},
        // 0: the engine chooses the size.
        {QStringLiteral("httpCacheMaximumSize"), profile->httpCacheMaximumSize()},
        {QStringLiteral("httpAcceptLanguage"), profile->httpAcceptLanguage()},
        {QStringLiteral("httpUserAgent"), profile->httpUserAgent()},
        {QStringLiteral("spellCheckEnabled"), profile->isSpellCheckEnabled()},
        {QStringLiteral("spellCheckLanguages"), QJsonArray::fromStringList(profile->spellCheckLanguages())},
    };
}

// Writes the state of each attribute in the table, plus the default text encoding. An attribute
// that is not in the table does not reach the file, so one to be reported needs a row here.
QJsonObject settingsJson(QWebEngineSettings *settings)
{
    if (!settings) return {};
    // QWebEngineSettings is no QObject, so its enumeration has no names at run time.
    static const struct {
        // Each row pairs the enumerator with its own name, so unlike the index tables the order of
        // the rows does not matter.
        QWebEngineSettings::WebAttribute attribute;
        const char *name;
    } attributes[] = {
        {QWebEngineSettings::AutoLoadImages, "AutoLoadImages"},
        {QWebEngineSettings::JavascriptEnabled, "JavascriptEnabled"},
        {QWebEngineSettings::JavascriptCanOpenWindows, "JavascriptCanOpenWindows"},
        {QWebEngineSettings::JavascriptCanAccessClipboard, "JavascriptCanAccessClipboard"},
        {QWebEngineSettings::LinksIncludedInFocusChain, "LinksIncludedInFocusChain"},
        {QWebEngineSettings::LocalStorageEnabled, "LocalStorageEnabled"},
        {QWebEngineSettings::LocalContentCanAccessRemoteUrls, "LocalContentCanAccessRemoteUrls"},
        {QWebEngineSettings::XSSAuditingEnabled, "XSSAuditingEnabled"},
        {QWebEngineSettings::SpatialNavigationEnabled, "SpatialNavigationEnabled"},
        {QWebEngineSettings::LocalContentCanAccessFileUrls, "LocalContentCanAccessFileUrls"},
        {QWebEngineSettings::HyperlinkAuditingEnabled, "HyperlinkAuditingEnabled"},
        {QWebEngineSettings::ScrollAnimatorEnabled, "ScrollAnimatorEnabled"},
        {QWebEngineSettings::ErrorPageEnabled, "ErrorPageEnabled"},
        {QWebEngineSettings::PluginsEnabled, "PluginsEnabled"},
        {QWebEngineSettings::FullScreenSupportEnabled, "FullScreenSupportEnabled"},
        {QWebEngineSettings::ScreenCaptureEnabled, "ScreenCaptureEnabled"},
        {QWebEngineSettings::WebGLEnabled, "WebGLEnabled"},
        {QWebEngineSettings::Accelerated2dCanvasEnabled, "Accelerated2dCanvasEnabled"},
        {QWebEngineSettings::AutoLoadIconsForPage, "AutoLoadIconsForPage"},
        {QWebEngineSettings::TouchIconsEnabled, "TouchIconsEnabled"},
        {QWebEngineSettings::FocusOnNavigationEnabled, "FocusOnNavigationEnabled"},
        {QWebEngineSettings::PrintElementBackgrounds, "PrintElementBackgrounds"},
        {QWebEngineSettings::AllowRunningInsecureContent, "AllowRunningInsecureContent"},
        {QWebEngineSettings::AllowGeolocationOnInsecureOrigins, "AllowGeolocationOnInsecureOrigins"},
        {QWebEngineSettings::AllowWindowActivationFromJavaScript, "AllowWindowActivationFromJavaScript"},
        {QWebEngineSettings::ShowScrollBars, "ShowScrollBars"},
        {QWebEngineSettings::PlaybackRequiresUserGesture, "PlaybackRequiresUserGesture"},
        {QWebEngineSettings::WebRTCPublicInterfacesOnly, "WebRTCPublicInterfacesOnly"},
        {QWebEngineSettings::JavascriptCanPaste, "JavascriptCanPaste"},
        {QWebEngineSettings::DnsPrefetchEnabled, "DnsPrefetchEnabled"},
        {QWebEngineSettings::PdfViewerEnabled, "PdfViewerEnabled"},
        {QWebEngineSettings::NavigateOnDropEnabled, "NavigateOnDropEnabled"},
    };
    QJsonObject json;
    // testAttribute() gives the effective value: what the page's settings leave unset comes from
    // the profile's settings.
    for (const auto &a : attributes)
        json.insert(QString::fromLatin1(a.name), settings->testAttribute(a.attribute));
    json.insert(QStringLiteral("defaultTextEncoding"), settings->defaultTextEncoding());
    return json;
}

// The engine's own preference file in the profile folder, when it keeps one ("Preferences", or Qt
// WebEngine's "user_prefs.json").
QJsonValue engineFile(const QWebEngineProfile *profile)
{
    // An empty path must stop here, since QDir would take it as the working directory and a file
    // of the same name there could be picked up.
    if (!profile || profile->persistentStoragePath().isEmpty()) return QJsonValue::Null;
    // The first file that opens and holds a JSON object wins. A "Preferences" file that is
    // missing, broken or holds an array falls through to "user_prefs.json".
    for (const QString &name : {QStringLiteral("Preferences"), QStringLiteral("user_prefs.json")}) {
        QFile file(QDir(profile->persistentStoragePath()).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        if (document.isObject())
            return QJsonObject{{QStringLiteral("file"), file.fileName()},
                               {QStringLiteral("contents"), document.object()}};
    }
    // Null in the document tells "no usable file" from a file whose object is empty.
    return QJsonValue::Null;
}

} // namespace

// Describes the application-wide proxy field by field; the password is simply not among the fields
// copied.
QJsonObject PreferencesFile::applicationProxy()
{
    // Indexed by QNetworkProxy::ProxyType, so 2 gives "NoProxy"; the order and the bound of 6
    // below belong together.
    const char *types[] = {"DefaultProxy", "Socks5Proxy",      "NoProxy",
                           "HttpProxy",    "HttpCachingProxy", "FtpCachingProxy"};
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    const int type = int(proxy.type());
    QJsonObject json{
        {QStringLiteral("systemConfiguration"), QNetworkProxyFactory::usesSystemConfiguration()},
        {QStringLiteral("type"), type >= 0 && type < 6 ? QString::fromLatin1(types[type]) : QString::number(type)},
    };
    // Host and port go together: without a host name the port says nothing, so both keys are left
    // out.
    if (!proxy.hostName().isEmpty()) {
        json.insert(QStringLiteral("host"), proxy.hostName());
        json.insert(QStringLiteral("port"), int(proxy.port()));
    }
    if (!proxy.user().isEmpty()) json.insert(QStringLiteral("user"), proxy.user());
    return json;
}

// Builds the proxy and header parts first, then puts the whole document together. The dialog's
// description is nested under the proxy's "preferences" key, which is absent when there is no
// description.
QJsonObject PreferencesFile::toJson() const
{
    QJsonObject proxy = applicationProxy();
    if (!proxyDescription.isEmpty()) {
        // Works on a copy, as the struct's own description must stay unchanged. keys() returns a
        // separate list, so removing entries does not disturb the loop, and the match ignores
        // case, so "proxyPassword" goes as well.
        QJsonObject dialog = proxyDescription;
        // Whatever the dialog hands over, its password stays out of the file.
        for (const QString &key : dialog.keys())
            if (key.contains(QStringLiteral("password"), Qt::CaseInsensitive)) dialog.remove(key);
        proxy.insert(QStringLiteral("preferences"), dialog);
    }
    // An array of name and value pairs keeps the order of the headers and could hold a name twice,
    // where an object keeps one value per name.
    QJsonArray headers;
    if (interceptor)
        for (const auto &[name, value] : interceptor->extraHeaders())
            headers.append(QJsonObject{{QStringLiteral("name"), QString::fromUtf8(name)},
                                       {QStringLiteral("value"), QString::fromUtf8(value)}});
    // Without a page the settings are an empty object, the zoom factor is 1.0 and the sound counts
    // as not muted.
    return {
        {QStringLiteral("profile"), profileJson(profile)},
        {QStringLiteral("settings"), settingsJson(page ? page->settings() : nullptr)},
        {QStringLiteral("proxy"), proxy},
        {QStringLiteral("customHeaders"), headers},
        {QStringLiteral("zoomFactor"), page ? page->zoomFactor() : 1.0},
        {QStringLiteral("colorScheme"), colorScheme},
        {QStringLiteral("audioMuted"), page && page->isAudioMuted()},
        {QStringLiteral("downloadsAllowed"), downloadsAllowed},
        {QStringLiteral("enginePreferences"), engineFile(profile)},
    };
}

QByteArray PreferencesFile::toText() const
{
    // QJsonObject sorts its keys, so "audioMuted" comes first in the text whatever the order of
    // insertion; the bytes are UTF-8.
    return QJsonDocument(toJson()).toJson(QJsonDocument::Indented);
}

} // namespace tools
