#include "navigation/LoadStatus.h"

#include "browser/DevToolsChannel.h"
#include "browser/DocumentResponses.h"
#include "browser/FrameTree.h"
#include "navigation/LoadRetry.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <utility>

namespace navigation {

namespace {

void trigger(QWebEnginePage *page, QWebEnginePage::WebAction action)
{
    if (page) page->triggerAction(action);
}

} // namespace

LoadStatus::LoadStatus(Host host, QObject *parent) : QObject(parent), m_host(std::move(host)) {}

void LoadStatus::goBack()
{
    trigger(m_page, QWebEnginePage::Back);
}

void LoadStatus::goForward()
{
    trigger(m_page, QWebEnginePage::Forward);
}

void LoadStatus::reload()
{
    trigger(m_page, QWebEnginePage::Reload);
}

void LoadStatus::stop()
{
    trigger(m_page, QWebEnginePage::Stop);
}

void LoadStatus::load(const QString &address)
{
    if (m_page && !address.trimmed().isEmpty()) m_page->load(QUrl::fromUserInput(address.trimmed()));
}

void LoadStatus::attach(QWebEnginePage *page, browser::DevToolsChannel *channel)
{
    m_page = page;
    m_channel = channel;
    // The channel's work starts after the first document has loaded, so that its pages do not slow the
    // program's start-up; that document's sub-frames (load ends, failures) are read from its frame tree.
    if (page->url().isEmpty() && !page->isLoading())
        m_frameEventsPending = true;
    else
        watchFrameEvents();
    page->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    connect(page, &QWebEnginePage::loadProgress, this, &LoadStatus::onLoadProgress);
    connect(page, &QWebEnginePage::loadingChanged, this, &LoadStatus::onLoadingChanged);
    connect(page, &QWebEnginePage::linkHovered, this, &LoadStatus::onLinkHovered);
    connect(page, &QWebEnginePage::urlChanged, this, &LoadStatus::onUrlChanged);
    connect(page, &QWebEnginePage::fullScreenRequested, this, &LoadStatus::onFullScreenRequested);
}

void LoadStatus::setRetry(LoadRetry *retry)
{
    m_retry = retry;
    connect(retry, &LoadRetry::retryRequested, this, [this](const QUrl &url) {
        if (m_page && !m_host.closing()) m_page->load(url);
    });
}

void LoadStatus::watchFrameEvents()
{
    m_frameEventsPending = false;
    browser::DevToolsChannel *channel = m_channel;
    QWebEnginePage *page = m_page;
    if (channel && page) {
        // Frames only: a failed sub-frame is known by the engine's error document that takes its place, so
        // the page's requests (a polling page makes many) need not be watched.
        channel->subscribe(page, this,
                           [this](const QString &method, const QJsonObject &params) { onFrameEvent(method, params); },
                           {QStringLiteral("Page.frameNavigated"), QStringLiteral("Page.frameStoppedLoading")});
        channel->execute(page, QStringLiteral("Page.enable"), {}, this, [](const browser::DevToolsReply &) {});
        browser::readFrameTree(channel, page, this, [this](const browser::FrameTree &tree) {
            if (!tree.frames.isEmpty()) m_mainFrameId = tree.mainFrameId();
        });
        // A server's Retry-After is heard only through the channel; without it the tries keep their schedule.
        if (m_retry && !m_responses) {
            m_responses = new browser::DocumentResponses(channel, page, this);
            connect(m_responses, &browser::DocumentResponses::answered, this,
                    [this](const browser::DocumentResponses::Answer &a) {
                        onAnswer(a.url, a.status, a.retryAfter, a.date);
                    });
        }
    }
}

QString LoadStatus::progressText(double progress)
{
    return QStringLiteral("Loading... ") + QString::number(progress * 100, 'f', 0) + QStringLiteral("%");
}

QString LoadStatus::quotedFrameName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString LoadStatus::frameLoadedText(bool mainFrame, const QString &name)
{
    return (mainFrame ? QStringLiteral("main frame loaded : ") : QStringLiteral("frame loaded : ")) +
           quotedFrameName(name);
}

QString LoadStatus::errorPage(const QString &failedUrl, const QString &errorText, int errorCode, const QString &note)
{
    // The address and the error text go into HTML: escaped, so that neither can add markup or script. The
    // engine's texts may carry its own error page's template markup, which is no text for the user.
    static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
    const QString plainError = QString(errorText).remove(markup).simplified();
    return QStringLiteral("<html><body bgcolor=\"white\"><h2>Failed to load URL ") + failedUrl.toHtmlEscaped() +
           QStringLiteral(" with error ") + plainError.toHtmlEscaped() + QStringLiteral(" (") +
           QString::number(errorCode) + QStringLiteral(").</h2>") +
           (note.isEmpty() ? QString() : QStringLiteral("<p>") + note.toHtmlEscaped() + QStringLiteral("</p>")) +
           QStringLiteral("</body></html>");
}

void LoadStatus::showStatusText(const QString &text)
{
    if (!m_host.closing()) m_host.setPanel(1, text);
}

void LoadStatus::onLoadProgress(int percent)
{
    // Also while closing.
    m_host.setPanel(0, progressText(percent / 100.0));
}

void LoadStatus::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    if (m_frameEventsPending && info.status() != QWebEngineLoadingInfo::LoadStartedStatus) {
        m_subFramesFromTree = true;
        watchFrameEvents();
    }
    if (m_host.closing() || !m_page) return;
    const bool ofErrorPage = feedRetry(info);
    const bool isLoading = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
    Q_EMIT navigationStateChanged(m_page->history()->canGoBack(), m_page->history()->canGoForward(), isLoading);
    m_host.setPanel(0, isLoading ? QStringLiteral("Loading...") : QStringLiteral("Finished"));
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
        onLoadFinished(true);
    else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
             info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        // The engine gives the main frame's HTTP status as the error code.
        if (m_retry && !ofErrorPage && LoadRetry::retriesStatus(info.errorCode())) {
            serverFailed(info);
            return;
        }
        // The server's answer (404, 403...): its page shows as it came.
        if (m_retry && !ofErrorPage) m_retry->loadFailed(info.url(), 0);
        onLoadFinished(false);
    } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.errorCode() == 0 &&
               info.errorDomain() == QWebEngineLoadingInfo::NoErrorDomain) {
        // A load that ends without an error of its own lost its renderer (the renderer's recovery loads it
        // again) or had nothing to show (a 204): an error page would only stand in the recovery's way.
        return;
    } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
        const int code = info.errorCode() > 0 ? -info.errorCode() : info.errorCode();
        QString note;
        if (m_retry && !ofErrorPage) {
            // Only the network's failures are tried again: an HTTP status is the server's answer.
            const bool network = info.errorDomain() == QWebEngineLoadingInfo::ConnectionErrorDomain;
            const QDateTime next = m_retry->loadFailed(info.url(), network ? code : 0);
            if (next.isValid()) note = LoadRetry::nextTryLine(next.time());
        }
        onLoadError(info.url(), code, info.errorString(), note);
    }
}

void LoadStatus::serverFailed(const QWebEngineLoadingInfo &info)
{
    const int status = info.errorCode();
    // The answer is read as it comes, mostly before the load ends; when it comes later, the try moves then.
    std::optional<std::chrono::seconds> retryAfter;
    if (m_answer.status == status && m_answer.url == info.url()) retryAfter = m_answer.retryAfter;
    const QDateTime next = m_retry->serverFailed(info.url(), status, retryAfter);
    m_serverFailure = {info.url(), status, info.errorString()};
    onLoadError(info.url(), status, info.errorString(),
                next.isValid() ? LoadRetry::nextTryLine(next.time()) : QString());
}

void LoadStatus::onAnswer(const QUrl &url, int status, const QString &retryAfter, const QString &date)
{
    m_answer = {url, status, LoadRetry::retryAfter(retryAfter, date, QDateTime::currentDateTimeUtc())};
    if (!m_retry || !m_answer.retryAfter || status != m_serverFailure.status || url != m_serverFailure.url ||
        !m_retry->waiting() || m_host.closing())
        return;
    const QDateTime next = m_retry->serverAsked(url, *m_answer.retryAfter);
    onLoadError(url, status, m_serverFailure.errorText, LoadRetry::nextTryLine(next.time()));
}

bool LoadStatus::feedRetry(const QWebEngineLoadingInfo &info)
{
    if (!m_retry) return false;
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        // The error page comes as a data address, also when it loads again after its renderer died; its load
        // leaves the failed address in place.
        m_errorPageLoading = info.url().scheme() == QLatin1String("data");
        if (!m_errorPageLoading) {
            m_retry->loadStarted(info.url());
            m_serverFailure = {};
        }
        return m_errorPageLoading;
    }
    if (std::exchange(m_errorPageLoading, false)) return true;
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) m_retry->loadSucceeded();
    return false;
}

void LoadStatus::onLoadFinished(bool)
{
    if (m_host.closing() || !m_page) return;
    // The sub-frames loaded with the document; the engine reports only the main frame. The protocol's
    // live events can miss them while the page's session is renewed after a navigation, so the frame
    // tree is read once the document is complete.
    // The main frame's name: what the page calls its window.
    const auto showMainFrame = [this, page = m_page] {
        page->runJavaScript(QStringLiteral("window.name"), [this, page](const QVariant &name) {
            if (page && !m_host.closing()) m_host.setPanel(1, frameLoadedText(true, name.toString()));
        });
    };
    // The first document's sub-frames are known from its tree alone: the main frame's text follows
    // theirs, as it does when they are reported while they load.
    const bool fromTreeOnly = std::exchange(m_subFramesFromTree, false);
    if (m_channel) {
        browser::readFrameTree(m_channel, m_page, this,
                               [this, fromTreeOnly, showMainFrame, page = m_page](const browser::FrameTree &tree) {
                                   if (m_host.closing() || !page) return;
                                   for (const browser::FrameTree::Frame &frame : tree.frames) {
                                       if (frame.depth == 0) continue;
                                       reportSubFrame(frame.id, frame.name);
                                       // A failure whose events were missed is found here too.
                                       if (!frame.unreachableUrl.isEmpty() && !m_errorShown.contains(frame.id))
                                           showFrameError(frame.id, frame.unreachableUrl);
                                   }
                                   if (fromTreeOnly) showMainFrame();
                               });
    }
    if (!m_channel || !fromTreeOnly) showMainFrame();
}

void LoadStatus::reportSubFrame(const QString &id, const QString &name)
{
    if (id.isEmpty() || id == m_mainFrameId || m_reportedFrames.contains(id) || m_host.closing()) return;
    m_reportedFrames.insert(id);
    m_host.setPanel(1, frameLoadedText(false, name));
}

void LoadStatus::onLoadError(const QUrl &failedUrl, int errorCode, const QString &errorText, const QString &note)
{
    if (errorCode == -3 || !m_page) return; // aborted
    m_page->setHtml(errorPage(failedUrl.toString(), errorText, errorCode, note), failedUrl);
}

int LoadStatus::netErrorCode(const QString &errorText)
{
    static const QHash<QString, int> codes = {
        {QStringLiteral("ERR_ABORTED"), -3},
        {QStringLiteral("ERR_FILE_NOT_FOUND"), -6},
        {QStringLiteral("ERR_TIMED_OUT"), -7},
        {QStringLiteral("ERR_ACCESS_DENIED"), -10},
        {QStringLiteral("ERR_BLOCKED_BY_CLIENT"), -20},
        {QStringLiteral("ERR_BLOCKED_BY_RESPONSE"), -27},
        {QStringLiteral("ERR_CONNECTION_CLOSED"), -100},
        {QStringLiteral("ERR_CONNECTION_RESET"), -101},
        {QStringLiteral("ERR_CONNECTION_REFUSED"), -102},
        {QStringLiteral("ERR_CONNECTION_ABORTED"), -103},
        {QStringLiteral("ERR_CONNECTION_FAILED"), -104},
        {QStringLiteral("ERR_NAME_NOT_RESOLVED"), -105},
        {QStringLiteral("ERR_INTERNET_DISCONNECTED"), -106},
        {QStringLiteral("ERR_ADDRESS_UNREACHABLE"), -109},
        {QStringLiteral("ERR_CONNECTION_TIMED_OUT"), -118},
        {QStringLiteral("ERR_CERT_COMMON_NAME_INVALID"), -200},
        {QStringLiteral("ERR_CERT_DATE_INVALID"), -201},
        {QStringLiteral("ERR_CERT_AUTHORITY_INVALID"), -202},
        {QStringLiteral("ERR_INVALID_URL"), -300},
        {QStringLiteral("ERR_DISALLOWED_URL_SCHEME"), -301},
        {QStringLiteral("ERR_UNKNOWN_URL_SCHEME"), -302},
        {QStringLiteral("ERR_TOO_MANY_REDIRECTS"), -310},
        {QStringLiteral("ERR_EMPTY_RESPONSE"), -324},
        {QStringLiteral("ERR_INVALID_RESPONSE"), -320},
    };
    QString name = errorText.trimmed();
    if (name.startsWith(QLatin1String("net::"))) name = name.mid(5);
    return codes.value(name, -2);
}

void LoadStatus::onFrameEvent(const QString &method, const QJsonObject &params)
{
    if (method == QLatin1String("Page.frameNavigated")) {
        const QJsonObject frame = params.value(QStringLiteral("frame")).toObject();
        const QString id = frame.value(QStringLiteral("id")).toString();
        m_frameNames.insert(id, frame.value(QStringLiteral("name")).toString());
        if (!frame.contains(QStringLiteral("parentId"))) {
            m_mainFrameId = id;
            m_reportedFrames.clear(); // a new document
            m_errorShown.clear();
            m_pendingErrors.clear();
        } else {
            m_reportedFrames.remove(id); // the frame loads anew
            m_errorShown.remove(id);
            // A sub-frame whose load failed holds the engine's error document, which still names the
            // address it failed to load; the error page replaces it once that document is complete.
            const QString unreachable = frame.value(QStringLiteral("unreachableUrl")).toString();
            if (unreachable.isEmpty())
                m_pendingErrors.remove(id);
            else
                m_pendingErrors.insert(id, unreachable);
        }
    } else if (method == QLatin1String("Page.frameStoppedLoading")) {
        // The main frame's end comes from the engine itself.
        const QString id = params.value(QStringLiteral("frameId")).toString();
        // A frame whose navigation was not seen (the session was being renewed) has no name here yet:
        // the frame tree read at the document's end reports it.
        if (m_frameNames.contains(id)) reportSubFrame(id, m_frameNames.value(id));
        if (m_pendingErrors.contains(id)) showFrameError(id, m_pendingErrors.value(id));
    }
}

void LoadStatus::showFrameError(const QString &frameId, const QString &failedUrl)
{
    if (!m_channel || !m_page || m_host.closing()) return;
    m_errorShown.insert(frameId);
    m_pendingErrors.remove(frameId);
    // The engine's error document names the error (its code element, and the data it is built from); it
    // is read in a world of its own, out of the page scripts' reach, then replaced by the program's page.
    const QString expression =
        QStringLiteral("(() => { const e = document.querySelector('.error-code');"
                       " if (e && /^ERR_[A-Z0-9_]+$/.test(e.textContent.trim())) return e.textContent.trim();"
                       " const m = document.documentElement.innerHTML.match(/\"errorCode\":\"(ERR_[A-Z0-9_]+)\"/);"
                       " return m ? m[1] : ''; })()");
    const QPointer<QWebEnginePage> page = m_page;
    m_channel->execute(
        page, QStringLiteral("Page.createIsolatedWorld"), {{QStringLiteral("frameId"), frameId}}, this,
        [this, page, frameId, failedUrl, expression](const browser::DevToolsReply &world) {
            if (!page || page != m_page || !world.ok) return;
            m_channel->execute(
                page, QStringLiteral("Runtime.evaluate"),
                {{QStringLiteral("expression"), expression},
                 {QStringLiteral("contextId"), world.result.value(QStringLiteral("executionContextId"))},
                 {QStringLiteral("returnByValue"), true}},
                this, [this, page, frameId, failedUrl](const browser::DevToolsReply &r) {
                    if (!page || page != m_page || m_host.closing()) return;
                    const QString name =
                        r.result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value")).toString();
                    const QString errorText =
                        QStringLiteral("net::") + (name.isEmpty() ? QStringLiteral("ERR_FAILED") : name);
                    const int code = netErrorCode(errorText);
                    if (code == -3) return; // aborted
                    m_channel->execute(page, QStringLiteral("Page.setDocumentContent"),
                                       {{QStringLiteral("frameId"), frameId},
                                        {QStringLiteral("html"), errorPage(failedUrl, errorText, code)}},
                                       this, [](const browser::DevToolsReply &) {});
                });
        });
}

void LoadStatus::onLinkHovered(const QString &url)
{
    showStatusText(url);
}

void LoadStatus::onUrlChanged(const QUrl &url)
{
    addUrl(url.toString());
}

void LoadStatus::addUrl(const QString &url)
{
    Q_EMIT addressChanged(url);
}

void LoadStatus::onFullScreenRequested(QWebEngineFullScreenRequest request)
{
    request.accept();
    Q_EMIT fullScreenChanged(request.toggleOn());
}

} // namespace navigation
