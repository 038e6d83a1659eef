#include "navigation/LoadStatus.h"

#include "browser/DocumentResponses.h"
#include "navigation/ErrorPage.h"
#include "navigation/LoadRetry.h"
#include "navigation/SubFrameWatch.h"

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
    const auto closing = [this] { return m_host.closing(); };
    m_errorPage = new ErrorPage(page, channel, closing, this);
    if (channel) {
        m_subFrames = new SubFrameWatch(page, channel, closing, this);
        connect(m_subFrames, &SubFrameWatch::subFrameLoaded, this,
                [this](const QString &name) { m_host.setPanel(1, frameLoadedText(false, name)); });
        connect(m_subFrames, &SubFrameWatch::subFrameFailed, m_errorPage, &ErrorPage::showInFrame);
    }
    // The channel's work starts after the first document has loaded, so that its pages do not slow the
    // program's start-up; that document's sub-frames (load ends, failures) are read from its frame tree.
    if (page->url().isEmpty() && !page->isLoading())
        m_channelWaits = true;
    else
        startChannelWork(false);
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

void LoadStatus::startChannelWork(bool afterUnwatchedDocument)
{
    m_channelWaits = false;
    if (!m_channel || !m_page) return;
    m_subFrames->start(afterUnwatchedDocument);
    // A server's Retry-After is heard only through the channel; without it the tries keep their schedule.
    if (m_retry && !m_responses) {
        m_responses = new browser::DocumentResponses(m_channel, m_page, this);
        connect(
            m_responses, &browser::DocumentResponses::answered, this,
            [this](const browser::DocumentResponses::Answer &a) { onAnswer(a.url, a.status, a.retryAfter, a.date); });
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
    if (m_channelWaits && info.status() != QWebEngineLoadingInfo::LoadStartedStatus) startChannelWork(true);
    if (m_host.closing() || !m_page) return;
    const bool ofErrorPage = feedRetry(info);
    const bool isLoading = info.status() == QWebEngineLoadingInfo::LoadStartedStatus;
    Q_EMIT navigationStateChanged(m_page->history()->canGoBack(), m_page->history()->canGoForward(), isLoading);
    m_host.setPanel(0, isLoading ? QStringLiteral("Loading...") : QStringLiteral("Finished"));
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
        onLoadFinished();
    else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
             info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        // The engine gives the main frame's HTTP status as the error code.
        if (m_retry && !ofErrorPage && LoadRetry::retriesStatus(info.errorCode())) {
            serverFailed(info);
            return;
        }
        // The server's answer (404, 403...): its page shows as it came.
        if (m_retry && !ofErrorPage) m_retry->loadFailed(info.url(), 0);
        onLoadFinished();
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
        m_errorPage->showInMainFrame(info.url(), code, info.errorString(), note);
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
    m_errorPage->showInMainFrame(info.url(), status, info.errorString(),
                                 next.isValid() ? LoadRetry::nextTryLine(next.time()) : QString());
}

void LoadStatus::onAnswer(const QUrl &url, int status, const QString &retryAfter, const QString &date)
{
    m_answer = {url, status, LoadRetry::retryAfter(retryAfter, date, QDateTime::currentDateTimeUtc())};
    if (!m_retry || !m_answer.retryAfter || status != m_serverFailure.status || url != m_serverFailure.url ||
        !m_retry->waiting() || m_host.closing())
        return;
    const QDateTime next = m_retry->serverAsked(url, *m_answer.retryAfter);
    m_errorPage->showInMainFrame(url, status, m_serverFailure.errorText, LoadRetry::nextTryLine(next.time()));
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

void LoadStatus::onLoadFinished()
{
    if (m_host.closing() || !m_page) return;
    // The main frame's name: what the page calls its window.
    const auto showMainFrame = [this, page = m_page] {
        page->runJavaScript(QStringLiteral("window.name"), [this, page](const QVariant &name) {
            if (page && !m_host.closing()) m_host.setPanel(1, frameLoadedText(true, name.toString()));
        });
    };
    // The engine reports only the main frame; the sub-frames are known through the channel.
    if (m_subFrames)
        m_subFrames->documentLoaded(showMainFrame);
    else
        showMainFrame();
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
