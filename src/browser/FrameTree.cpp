/*
 * Turns the nested reply of "Page.getFrameTree" into a flat list of frames with their depths.
 */
#include "browser/FrameTree.h"

#include "browser/DevToolsChannel.h"

#include <QJsonArray>

namespace browser {
namespace {

// Adds a node before its children, which gives depth-first order: a main frame with children A and
// B, where A holds C, becomes main 0, A 1, C 2, B 1.
void collect(const QJsonObject &node, int depth, QList<FrameTree::Frame> &out)
{
    const QJsonObject frame = node.value(QStringLiteral("frame")).toObject();
    out.append({frame.value(QStringLiteral("id")).toString(), frame.value(QStringLiteral("name")).toString(),
                frame.value(QStringLiteral("unreachableUrl")).toString(), depth});
    for (const QJsonValue child : node.value(QStringLiteral("childFrames")).toArray())
        collect(child.toObject(), depth + 1, out);
}

} // namespace

FrameTree FrameTree::fromReply(const DevToolsReply &reply)
{
    FrameTree tree;
    tree.ok = reply.ok;
    tree.errorMessage = reply.errorMessage;
    const QJsonObject root = reply.result.value(QStringLiteral("frameTree")).toObject();
    // Without this test a reply with no root frame would yield one frame with an empty id; instead
    // the list stays empty.
    if (reply.ok && !root.value(QStringLiteral("frame")).toObject().isEmpty()) collect(root, 0, tree.frames);
    return tree;
}

void readFrameTree(DevToolsChannel *channel, QWebEnginePage *page, QObject *context,
                   std::function<void(const FrameTree &)> done)
{
    channel->execute(page, QStringLiteral("Page.getFrameTree"), {}, context,
                     [done = std::move(done)](const DevToolsReply &reply) { done(FrameTree::fromReply(reply)); });
}

} // namespace browser
