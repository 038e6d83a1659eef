/*
 * Chains two protocol calls: the first creates the isolated world in the frame, and its reply
 * gives the context in which the second evaluates the script.
 */
#include "tools/page/FrameScript.h"

#include "browser/DevToolsChannel.h"

#include <QPointer>
#include <QWebEnginePage>

namespace tools {

void runInFrame(browser::DevToolsChannel *channel, QWebEnginePage *page, const QString &frameId, const QString &script,
                QObject *context, std::function<void(const QString &)> done)
{
    // channel is captured as a plain pointer and used again in the first reply, so it must still
    // exist then; page is guarded because it may go in between.
    channel->execute(
        page, QStringLiteral("Page.createIsolatedWorld"),
        {{QStringLiteral("frameId"), frameId}, {QStringLiteral("worldName"), QStringLiteral("velmora")}}, context,
        [channel, page = QPointer<QWebEnginePage>(page), script, context,
         done = std::move(done)](const browser::DevToolsReply &reply) {
            // A reply without the identifier reads as 0, which ends the chain like a failure.
            const int world = reply.result.value(QStringLiteral("executionContextId")).toInt();
            if (!reply.ok || !page || world == 0) return;
            QJsonObject params{{QStringLiteral("expression"), script}, {QStringLiteral("contextId"), world}};
            if (done) params.insert(QStringLiteral("returnByValue"), true);
            channel->execute(
                page, QStringLiteral("Runtime.evaluate"), params, context,
                [done](const browser::DevToolsReply &result) {
                    if (!done) return;
                    const QJsonValue value =
                        result.result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
                    // A script that yields undefined has no value field, so done is not called.
                    if (result.ok && value.isString()) done(value.toString());
                });
        });
}

} // namespace tools
