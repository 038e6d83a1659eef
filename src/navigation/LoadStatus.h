#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QWebEngineFullScreenRequest;
class QWebEngineLoadingInfo;
class QWebEnginePage;

namespace browser {
class DevToolsChannel;
class DocumentResponses;
} // namespace browser

namespace navigation {

class ErrorPage;
class LoadRetry;
class SubFrameWatch;

// How the main page loads: the state its navigation bar shows (a NavigationBar follows it), the status
// bar's texts (the sub-frames' from a SubFrameWatch), failed loads as an ErrorPage, and full-screen mode.
// It holds no widgets.
class LoadStatus : public QObject {
    Q_OBJECT
public:
    struct Host {
        std::function<void(int panel, const QString &text)> setPanel;
        std::function<bool()> closing; // the browsers are being closed
    };
    LoadStatus(Host host, QObject *parent = nullptr);

    // The main page of the main window; the channel (when given) reports the sub-frames' load ends and
    // failures, which the engine does not report otherwise.
    void attach(QWebEnginePage *page, browser::DevToolsChannel *channel = nullptr);
    // Tries the main page's failed loads again; the error page says when.
    void setRetry(LoadRetry *retry);
    // Writes status panel 1, unless the browsers are closing.
    void showStatusText(const QString &text);
    // Shows url as the page's address.
    void addUrl(const QString &url);

    // The navigation bar's actions on the main page.
    void goBack();
    void goForward();
    void reload();
    void stop();
    // address: as the user typed it.
    void load(const QString &address);

    static QString progressText(double progress);
    static QString quotedFrameName(const QString &name);
    static QString frameLoadedText(bool mainFrame, const QString &name);

Q_SIGNALS:
    void navigationStateChanged(bool canGoBack, bool canGoForward, bool loading);
    void addressChanged(const QString &url);
    // The page asked for full screen (on) or left it.
    void fullScreenChanged(bool on);

private:
    void onLoadProgress(int percent);
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onLoadFinished();
    // Tells the retry of the main frame's loads; true for the error page's own.
    bool feedRetry(const QWebEngineLoadingInfo &info);
    void onLinkHovered(const QString &url);
    void onUrlChanged(const QUrl &url);
    void onFullScreenRequested(QWebEngineFullScreenRequest request);

    // The channel's work on the page: the sub-frames' watch, the main document's answers.
    void startChannelWork(bool afterUnwatchedDocument);
    // The server failed the main frame's load with a status that waiting can mend: tried again.
    void serverFailed(const QWebEngineLoadingInfo &info);
    // The main document's answer (status, Retry-After) as the channel read it.
    void onAnswer(const QUrl &url, int status, const QString &retryAfter, const QString &date);

    Host m_host;
    QPointer<QWebEnginePage> m_page;
    browser::DevToolsChannel *m_channel = nullptr;
    QPointer<LoadRetry> m_retry;
    ErrorPage *m_errorPage = nullptr;
    SubFrameWatch *m_subFrames = nullptr; // with the channel only
    bool m_channelWaits = false;          // the channel's work starts once the first document has loaded
    bool m_errorPageLoading = false;      // the error page's load is under way
    browser::DocumentResponses *m_responses = nullptr;
    // The main document's last answer, while its load is the last one.
    struct Answer {
        QUrl url;
        int status = 0;
        std::optional<std::chrono::seconds> retryAfter;
    } m_answer;
    // The server's failure whose error page is shown, while a try waits.
    struct ServerFailure {
        QUrl url;
        int status = 0;
        QString errorText;
    } m_serverFailure;
};

} // namespace navigation
