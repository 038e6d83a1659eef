/*
 * Reports the HTTP answers to a page's main-frame documents by filtering the protocol's response
 * events. The constructor subscribes, enables the Network domain and asks for the frame tree;
 * onResponse then compares each document's frame with the main frame and emits answered. Until the
 * main frame's identifier is known, answers wait in m_early and are replayed in the order they
 * came.
 */
#include "browser/DocumentResponses.h"

#include "browser/DevToolsChannel.h"
#include "browser/FrameTree.h"

#include <QJsonObject>
#include <QWebEnginePage>

namespace browser {

namespace {
const QString ResponseReceived = QStringLiteral("Network.responseReceived");

// Header names are compared without regard to case, since servers may send Retry-After or
// retry-after. The first match counts; a missing header gives an empty string.
QString header(const QJsonObject &headers, QLatin1String name)
{
    for (auto it = headers.begin(); it != headers.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value().toString();
    return {};
}
} // namespace

DocumentResponses::DocumentResponses(DevToolsChannel *channel, QWebEnginePage *page, QObject *parent)
    : QObject(parent), m_channel(channel), m_page(page)
{
    DevToolsChannel::Subscription wants;
    wants.methods = {ResponseReceived};
    // Must name each parameter that onResponse reads, as the others may be dropped before they
    // arrive.
    wants.params = {QStringLiteral("type"), QStringLiteral("frameId"), QStringLiteral("response.url"),
                    QStringLiteral("response.status"), QStringLiteral("response.headers")};
    // Documents only: a polling page's many requests stay on the engine's side.
    wants.mustContain = {QStringLiteral("\"Document\"")};
    // In order with the load's end, which the answer is read for.
    wants.immediate = true;
    m_channel->subscribe(
        page, this,
        [this](const QString &, const QString &method, const QJsonObject &params) {
            if (method == ResponseReceived) onResponse(params);
        },
        wants);
    // Sent after subscribing, so that no event of the newly enabled domain finds the handler
    // missing.
    m_channel->execute(page, QStringLiteral("Network.enable"),
                       {{QStringLiteral("maxTotalBufferSize"), 0},
                        {QStringLiteral("maxResourceBufferSize"), 0},
                        {QStringLiteral("maxPostDataSize"), 0}},
                       this, [](const DevToolsReply &) {});
    // The main frame keeps its identifier for the page's life.
    readFrameTree(m_channel, page, this, [this](const FrameTree &tree) {
        // Set before the replay, or onResponse would put the waiting answers back into m_early.
        m_mainFrameId = tree.mainFrameId();
        if (m_mainFrameId.isEmpty()) return;
        for (const QJsonObject &params : std::exchange(m_early, {}))
            onResponse(params);
    });
}

void DocumentResponses::onResponse(const QJsonObject &params)
{
    // The text filter matches anywhere in the message, so the type itself is still tested.
    if (params.value(QStringLiteral("type")).toString() != QLatin1String("Document")) return;
    if (m_mainFrameId.isEmpty()) {
        // At most 8 answers wait; a ninth is dropped.
        if (m_early.size() < 8) m_early.append(params);
        return;
    }
    if (params.value(QStringLiteral("frameId")).toString() != m_mainFrameId) return;
    const QJsonObject response = params.value(QStringLiteral("response")).toObject();
    const QJsonObject headers = response.value(QStringLiteral("headers")).toObject();
    Q_EMIT answered({.url = QUrl(response.value(QStringLiteral("url")).toString()),
                     .status = response.value(QStringLiteral("status")).toInt(),
                     .retryAfter = header(headers, QLatin1String("retry-after")),
                     .date = header(headers, QLatin1String("date"))});
}

} // namespace browser
