#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QWebEnginePage;

namespace browser {

class DevToolsChannel;

// The HTTP answers to a page's main-frame documents: their status and the headers that say when to come
// back (Retry-After, Date), which the engine's own load reports do not carry. Read from the protocol's
// Network domain, of which only the responseReceived events of documents pass, with only the parameters
// read here, and the engine keeps no bodies for it; turning the domain off leaves nothing but this out.
class DocumentResponses : public QObject {
    Q_OBJECT
public:
    struct Answer {
        QUrl url;
        int status = 0;
        QString retryAfter; // the header's value; empty when it has none
        QString date;
    };

    DocumentResponses(DevToolsChannel *channel, QWebEnginePage *page, QObject *parent = nullptr);

Q_SIGNALS:
    void answered(const browser::DocumentResponses::Answer &answer);

private:
    void onResponse(const QJsonObject &params);

    DevToolsChannel *m_channel;
    QPointer<QWebEnginePage> m_page;
    QString m_mainFrameId;
    QList<QJsonObject> m_early; // answers that came before the main frame was known
};

} // namespace browser
