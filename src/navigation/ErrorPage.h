#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QUrl;
class QWebEnginePage;

namespace browser {
class DevToolsChannel;
struct DevToolsReply;
} // namespace browser

namespace navigation {

// The program's page for a load that failed, in the main frame (in place of the engine's) and in the
// sub-frames (in place of the engine's error document, through the DevTools channel).
class ErrorPage : public QObject {
    Q_OBJECT
public:
    // closing: the browsers are being closed; nothing more is shown then.
    ErrorPage(QWebEnginePage *page, browser::DevToolsChannel *channel, std::function<bool()> closing,
              QObject *parent = nullptr);

    // The page's HTML. note: a line of text below the error (empty: none).
    static QString html(const QString &failedUrl, const QString &errorText, int errorCode, const QString &note = {});
    // Net error code for an error name such as "net::ERR_CONNECTION_REFUSED"; -2 (failed) when unknown.
    static int netErrorCode(const QString &errorText);

    // Shows the page in the main frame, kept at the failed address; nothing for an aborted load (-3).
    void showInMainFrame(const QUrl &failedUrl, int errorCode, const QString &errorText, const QString &note = {});
    // Shows the page in the sub-frame frameId, which failed to load failedUrl. Three commands, each sent
    // when the one before has answered: a world of the frame's own, out of the page scripts' reach; the
    // error's name read there from the engine's error document; the document replaced by the program's
    // page. Nothing without the channel.
    void showInFrame(const QString &frameId, const QString &failedUrl);

private:
    struct FrameFailure {
        QString frameId;
        QString failedUrl;
    };
    void readErrorName(const FrameFailure &failure, const browser::DevToolsReply &world);
    void replaceDocument(const FrameFailure &failure, const browser::DevToolsReply &errorName);
    bool pageGone() const;

    QPointer<QWebEnginePage> m_page;
    browser::DevToolsChannel *m_channel;
    std::function<bool()> m_closing;
};

} // namespace navigation
