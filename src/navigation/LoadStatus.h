#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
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

class LoadRetry;

// How the main page loads: the state its navigation bar shows (a NavigationBar follows it), the status
// bar's texts, failed loads as an error page, and full-screen mode. It holds no widgets.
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
    // Net error code for an error name such as "net::ERR_CONNECTION_REFUSED"; -2 (failed) when unknown.
    static int netErrorCode(const QString &errorText);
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
    // note: a line of text below the error (empty: none).
    static QString errorPage(const QString &failedUrl, const QString &errorText, int errorCode,
                             const QString &note = {});

Q_SIGNALS:
    void navigationStateChanged(bool canGoBack, bool canGoForward, bool loading);
    void addressChanged(const QString &url);
    // The page asked for full screen (on) or left it.
    void fullScreenChanged(bool on);

private:
    void onLoadProgress(int percent);
    void onLoadingChanged(const QWebEngineLoadingInfo &info);
    void onLoadFinished(bool ok);
    void onLoadError(const QUrl &failedUrl, int errorCode, const QString &errorText, const QString &note = {});
    // Tells the retry of the main frame's loads; true for the error page's own.
    bool feedRetry(const QWebEngineLoadingInfo &info);
    void onLinkHovered(const QString &url);
    void onUrlChanged(const QUrl &url);
    void onFullScreenRequested(QWebEngineFullScreenRequest request);

    void onFrameEvent(const QString &method, const QJsonObject &params);
    void watchFrameEvents();
    // The server failed the main frame's load with a status that waiting can mend: tried again.
    void serverFailed(const QWebEngineLoadingInfo &info);
    // The main document's answer (status, Retry-After) as the channel read it.
    void onAnswer(const QUrl &url, int status, const QString &retryAfter, const QString &date);

    Host m_host;
    QPointer<QWebEnginePage> m_page;
    browser::DevToolsChannel *m_channel = nullptr;
    QPointer<LoadRetry> m_retry;
    bool m_errorPageLoading = false;   // the error page's load is under way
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
    bool m_frameEventsPending = false; // the frame events are watched from the first document's end on
    bool m_subFramesFromTree = false;  // that document's sub-frames are reported from its tree
    QString m_mainFrameId;
    QHash<QString, QString> m_frameNames; // frame id -> name
    QSet<QString> m_reportedFrames;       // sub-frames whose load end was shown, this document
    void reportSubFrame(const QString &id, const QString &name);
    QHash<QString, QString> m_pendingErrors; // failed sub-frame id -> the address it failed to load
    QSet<QString> m_errorShown;              // sub-frames given the error page, this document
    void showFrameError(const QString &frameId, const QString &failedUrl);
};

} // namespace navigation
