#include "navigation/SubFrameWatch.h"

#include "browser/DevToolsChannel.h"
#include "browser/FrameTree.h"

#include <QJsonObject>
#include <QWebEnginePage>

#include <utility>

namespace navigation {

SubFrameWatch::SubFrameWatch(QWebEnginePage *page, browser::DevToolsChannel *channel, std::function<bool()> closing,
                             QObject *parent)
    : QObject(parent), m_page(page), m_channel(channel), m_closing(std::move(closing))
{
}

void SubFrameWatch::start(bool afterUnwatchedDocument)
{
    m_fromTreeOnly = afterUnwatchedDocument;
    if (!m_page) return;
    m_channel->subscribe(m_page, this,
                         [this](const QString &method, const QJsonObject &params) { onEvent(method, params); },
                         {QStringLiteral("Page.frameNavigated"), QStringLiteral("Page.frameStoppedLoading")});
    m_channel->execute(m_page, QStringLiteral("Page.enable"), {}, this, [](const browser::DevToolsReply &) {});
    browser::readFrameTree(m_channel, m_page, this, [this](const browser::FrameTree &tree) {
        if (!tree.frames.isEmpty()) m_mainFrameId = tree.mainFrameId();
    });
}

void SubFrameWatch::documentLoaded(const std::function<void()> &mainFrameLoaded)
{
    const bool fromTreeOnly = std::exchange(m_fromTreeOnly, false);
    if (!m_page) return;
    browser::readFrameTree(m_channel, m_page, this,
                           [this, fromTreeOnly, mainFrameLoaded](const browser::FrameTree &tree) {
                               if (m_closing() || !m_page) return;
                               onTree(tree);
                               if (fromTreeOnly) mainFrameLoaded();
                           });
    if (!fromTreeOnly) mainFrameLoaded();
}

void SubFrameWatch::onTree(const browser::FrameTree &tree)
{
    for (const browser::FrameTree::Frame &frame : tree.frames) {
        if (frame.depth == 0) continue;
        reportLoaded(frame.id, frame.name);
        // A failure whose events were missed is found here too.
        if (!frame.unreachableUrl.isEmpty() && !m_failed.contains(frame.id))
            reportFailed(frame.id, frame.unreachableUrl);
    }
}

void SubFrameWatch::onEvent(const QString &method, const QJsonObject &params)
{
    if (method == QLatin1String("Page.frameNavigated")) {
        const QJsonObject frame = params.value(QStringLiteral("frame")).toObject();
        const QString id = frame.value(QStringLiteral("id")).toString();
        m_names.insert(id, frame.value(QStringLiteral("name")).toString());
        if (!frame.contains(QStringLiteral("parentId"))) {
            m_mainFrameId = id; // a new document
            m_loaded.clear();
            m_failed.clear();
            m_pendingErrors.clear();
            return;
        }
        m_loaded.remove(id); // the frame loads anew
        m_failed.remove(id);
        // A sub-frame whose load failed holds the engine's error document, which still names the
        // address it failed to load; it is told as failed once that document is complete.
        const QString unreachable = frame.value(QStringLiteral("unreachableUrl")).toString();
        if (unreachable.isEmpty())
            m_pendingErrors.remove(id);
        else
            m_pendingErrors.insert(id, unreachable);
    } else if (method == QLatin1String("Page.frameStoppedLoading")) {
        // The main frame's end comes from the engine itself.
        const QString id = params.value(QStringLiteral("frameId")).toString();
        // A frame whose navigation was not seen (the session was being renewed) has no name here yet:
        // the frame tree read at the document's end tells of it.
        if (m_names.contains(id)) reportLoaded(id, m_names.value(id));
        if (m_pendingErrors.contains(id)) reportFailed(id, m_pendingErrors.value(id));
    }
}

void SubFrameWatch::reportLoaded(const QString &id, const QString &name)
{
    if (id.isEmpty() || id == m_mainFrameId || m_loaded.contains(id) || m_closing()) return;
    m_loaded.insert(id);
    Q_EMIT subFrameLoaded(name);
}

void SubFrameWatch::reportFailed(const QString &id, const QString &failedUrl)
{
    if (!m_page || m_closing()) return;
    m_failed.insert(id);
    m_pendingErrors.remove(id);
    Q_EMIT subFrameFailed(id, failedUrl);
}

} // namespace navigation
