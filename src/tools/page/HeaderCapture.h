#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWebEnginePage;

namespace browser {
class DevToolsChannel;
}

namespace tools {

// The headers of the latest request and of the latest response of the main page's main frame (document,
// scripts, images, XHR alike), one "name=value" line each, as the network stack sent and received them
// (cookies and the program's custom header included). The response keeps the order of the wire; the
// engine reports a request's headers only as a map sorted by name, so that is their order. The two need
// not belong to the same resource.
class HeaderCapture : public QObject {
    Q_OBJECT
public:
    explicit HeaderCapture(browser::DevToolsChannel *channel, QObject *parent = nullptr);

    // Captures on page (the main page). Starts at once when page shows a document already, else once its first document
    // has loaded (so that the protocol channel's pages do not slow the program's start): that document's own requests
    // are not captured, the ones after it are.
    void attach(QWebEnginePage *page);
    // True once the engine reports the page's requests.
    bool isCapturing() const { return m_capturing; }

    QStringList requestHeaders() const { return m_request.lines; }
    QStringList responseHeaders() const { return m_response.lines; }
    // The viewer's lines: both lists under their titles.
    QStringList viewerLines() const;

    // "name=value" lines of a protocol header object (in its order), or of a raw header block ("HTTP/1.1
    // 200 OK\r\nName: value\r\n..."), whose order is the order on the wire.
    static QStringList linesOf(const QJsonObject &headers);
    static QStringList linesOfText(const QString &headersText);

private:
    struct Latest {
        QString requestId;
        QStringList lines;
    };
    void onEvent(const QString &method, const QJsonObject &params);
    void start();
    void askMainFrame();
    bool isMainFrame(const QString &requestId) const;
    void remember(const QString &requestId, const QString &frameId);

    browser::DevToolsChannel *m_channel;
    QPointer<QWebEnginePage> m_page;
    bool m_capturing = false;
    QString m_mainFrameId;
    QHash<QString, QString> m_frameOf; // requestId → frameId, for the ExtraInfo events that lack it
    QList<QString> m_frameOrder;       // the same requestIds, oldest first, so the map stays small
    // ExtraInfo events that came before the event they belong to, oldest first.
    QHash<QString, QJsonObject> m_earlyRequestInfo;
    QHash<QString, QJsonObject> m_earlyResponseInfo;
    QList<QString> m_earlyRequestOrder;
    QList<QString> m_earlyResponseOrder;
    Latest m_request;
    Latest m_response;
};

} // namespace tools
