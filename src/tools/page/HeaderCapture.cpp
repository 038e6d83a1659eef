/*
 * Matches the engine's network events by requestId and keeps the header lines of the main frame's
 * latest request and latest response. attach leads to start, which subscribes onEvent, turns the
 * network events on and asks for the main frame's identifier. A request or response event records
 * its frame and fills m_request or m_response with provisional lines, which the matching ExtraInfo
 * event replaces. As ExtraInfo names no frame and may come first, m_frameOf and the early maps
 * bridge the gap.
 */
#include "tools/page/HeaderCapture.h"

#include "browser/DevToolsChannel.h"
#include "browser/FrameTree.h"

#include <QWebEnginePage>

namespace tools {

namespace {
// Bounds m_frameOf and each of the two early maps separately.
constexpr qsizetype kRememberedRequests = 512;
const QString kRequestWillBeSent = QStringLiteral("Network.requestWillBeSent");
const QString kRequestExtraInfo = QStringLiteral("Network.requestWillBeSentExtraInfo");
const QString kResponseReceived = QStringLiteral("Network.responseReceived");
const QString kResponseExtraInfo = QStringLiteral("Network.responseReceivedExtraInfo");
const QString kHyphens = QStringLiteral("--------------------------");
} // namespace

HeaderCapture::HeaderCapture(browser::DevToolsChannel *channel, QObject *parent) : QObject(parent), m_channel(channel)
{
}

void HeaderCapture::attach(QWebEnginePage *page)
{
    if (!page || !m_channel) return;
    m_page = page;
    // A page with no address and no load under way has shown nothing yet. The connection fires
    // once, so later loads do not subscribe again.
    if (page->url().isEmpty() && !page->isLoading())
        connect(page, &QWebEnginePage::loadFinished, this, &HeaderCapture::start, Qt::SingleShotConnection);
    else
        start();
}

void HeaderCapture::start()
{
    QWebEnginePage *page = m_page;
    if (!page) return;
    // Subscribed before Network.enable, so the first events already find their listener. The last
    // list names the fields that onEvent reads; a field newly read there belongs in it too.
    m_channel->subscribe(page, this,
                         [this](const QString &method, const QJsonObject &params) { onEvent(method, params); },
                         {kRequestWillBeSent, kRequestExtraInfo, kResponseReceived, kResponseExtraInfo},
                         {QStringLiteral("requestId"), QStringLiteral("frameId"), QStringLiteral("loaderId"),
                          QStringLiteral("type"), QStringLiteral("request.headers"), QStringLiteral("response.headers"),
                          QStringLiteral("headers"), QStringLiteral("headersText")});
    // Headers only: the engine keeps no bodies for this.
    m_channel->execute(page, QStringLiteral("Network.enable"),
                       {{QStringLiteral("maxTotalBufferSize"), 0},
                        {QStringLiteral("maxResourceBufferSize"), 0},
                        {QStringLiteral("maxPostDataSize"), 0}},
                       this, [this](const browser::DevToolsReply &reply) { m_capturing = reply.ok; });
    askMainFrame();
    // A navigation may give the page a new protocol target, and its main frame a new identifier.
    connect(page, &QWebEnginePage::loadStarted, this, &HeaderCapture::askMainFrame);
}

void HeaderCapture::askMainFrame()
{
    if (!m_page) return;
    browser::readFrameTree(m_channel, m_page, this, [this](const browser::FrameTree &tree) {
        // An empty answer keeps the identifier known so far.
        if (const QString id = tree.mainFrameId(); !id.isEmpty()) m_mainFrameId = id;
    });
}

void HeaderCapture::remember(const QString &requestId, const QString &frameId)
{
    // A requestId seen again, as after a redirect, keeps its place in the order and only has its
    // frame updated. The 513th different one pushes out the oldest, so list and map hold the same
    // identifiers.
    if (!m_frameOf.contains(requestId)) {
        m_frameOrder.append(requestId);
        if (m_frameOrder.size() > kRememberedRequests) {
            const QString old = m_frameOrder.takeFirst();
            m_frameOf.remove(old);
        }
    }
    m_frameOf.insert(requestId, frameId);
}

bool HeaderCapture::isMainFrame(const QString &requestId) const
{
    const QString frame = m_frameOf.value(requestId);
    // An unknown request has an empty frame; without this test it would match while m_mainFrameId
    // is still empty.
    return !frame.isEmpty() && frame == m_mainFrameId;
}

void HeaderCapture::onEvent(const QString &method, const QJsonObject &params)
{
    const QString requestId = params.value(QStringLiteral("requestId")).toString();
    if (requestId.isEmpty()) return;
    if (method == kRequestWillBeSent) {
        // A subframe's document also has a requestId equal to its loaderId, so the shortcut below
        // applies only while no main frame is known.
        QString frameId = params.value(QStringLiteral("frameId")).toString();
        // The main frame's own document tells its identifier before the frame tree may have come.
        if (m_mainFrameId.isEmpty() && params.value(QStringLiteral("type")).toString() == u"Document" &&
            requestId == params.value(QStringLiteral("loaderId")).toString())
            m_mainFrameId = frameId;
        remember(requestId, frameId);
        if (!isMainFrame(requestId)) return;
        // What the page asked for; the network stack's own list (with cookies and the program's custom
        // header) replaces it when it comes.
        m_request = {
            requestId,
            linesOf(params.value(QStringLiteral("request")).toObject().value(QStringLiteral("headers")).toObject())};
        // m_request already carries this requestId, so the nested call gets past the waiting
        // branch and replaces the lines. The order list is cleared along with the map, or a later
        // eviction would count an entry that is gone.
        if (m_earlyRequestInfo.contains(requestId)) {
            m_earlyRequestOrder.removeOne(requestId);
            onEvent(kRequestExtraInfo, m_earlyRequestInfo.take(requestId));
        }
        return;
    }
    if (method == kResponseReceived) {
        // Recorded here as well, since the request may have been sent before capturing began or
        // have been pushed out of the map.
        remember(requestId, params.value(QStringLiteral("frameId")).toString());
        if (!isMainFrame(requestId)) return;
        m_response = {
            requestId,
            linesOf(params.value(QStringLiteral("response")).toObject().value(QStringLiteral("headers")).toObject())};
        if (m_earlyResponseInfo.contains(requestId)) {
            m_earlyResponseOrder.removeOne(requestId);
            onEvent(kResponseExtraInfo, m_earlyResponseInfo.take(requestId));
        }
        return;
    }
    const bool request = method == kRequestExtraInfo;
    // Only a request known to be outside the main frame is dropped; an unknown one cannot be
    // judged yet and is held below.
    if (m_frameOf.contains(requestId) && !isMainFrame(requestId)) return;
    Latest &latest = request ? m_request : m_response;
    // This also holds back late information for an older request: if B has replaced A in
    // m_request, A's headers must not overwrite B's.
    if (latest.requestId != requestId) {
        // What went over the wire often comes before the event it belongs to; it waits for it.
        QHash<QString, QJsonObject> &early = request ? m_earlyRequestInfo : m_earlyResponseInfo;
        QList<QString> &order = request ? m_earlyRequestOrder : m_earlyResponseOrder;
        // A repeat replaces the held params but adds no second order entry, so each takeFirst
        // removes exactly one map entry.
        if (!early.contains(requestId)) order.append(requestId);
        early.insert(requestId, params);
        while (order.size() > kRememberedRequests)
            early.remove(order.takeFirst());
        return;
    }
    // The raw text is preferred because it keeps the order of the wire; the header object is the
    // fallback when there is none.
    const QString text = params.value(QStringLiteral("headersText")).toString();
    latest.lines = text.isEmpty() ? linesOf(params.value(QStringLiteral("headers")).toObject()) : linesOfText(text);
}

QStringList HeaderCapture::linesOf(const QJsonObject &headers)
{
    QStringList lines;
    // A Set-Cookie value of "a=1\nb=2" becomes the two lines "Set-Cookie=a=1" and
    // "Set-Cookie=b=2".
    for (auto it = headers.constBegin(); it != headers.constEnd(); ++it) {
        // The protocol joins repeated headers with a line break.
        for (const QString &value : it.value().toString().split(u'\n'))
            lines << it.key() + u'=' + value;
    }
    return lines;
}

QStringList HeaderCapture::linesOfText(const QString &headersText)
{
    QStringList lines;
    const QStringList raw = headersText.split(QStringLiteral("\r\n"));
    // The first line is the status line.
    for (qsizetype i = 1; i < raw.size(); ++i) {
        const QString &line = raw.at(i);
        const qsizetype colon = line.indexOf(u':');
        // Skips lines without a colon, such as the empty ones that end the block, and lines with
        // no name before it.
        if (colon <= 0) continue;
        // Splits at the first colon only: "Host: a:80" becomes "Host=a:80".
        lines << line.left(colon) + u'=' + line.mid(colon + 1).trimmed();
    }
    return lines;
}

QStringList HeaderCapture::viewerLines() const
{
    return QStringList{kHyphens, QStringLiteral("Request headers : "), kHyphens} + m_request.lines +
           QStringList{QString(), kHyphens, QStringLiteral("Response headers : "), kHyphens} + m_response.lines;
}

} // namespace tools
