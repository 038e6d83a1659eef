/*
 * Pairs a page with its protocol target by marking the page with a random token and looking for
 * that token in the targets. Each attempt goes through start, which sets the token and asks for
 * the target list, and tryTargets, which attaches to one target at a time, reads the token back
 * and keeps the session that holds it. A round without a match leads to a pause and a new attempt.
 * What an attempt needs travels in the lambdas' captures rather than in members, so several pages
 * can be attached at the same time.
 */
#include "browser/DevToolsPageAttacher.h"

#include <QJsonArray>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWebEnginePage>

#include <memory>

namespace browser {
namespace {
// A page between two documents has no target for a moment: it is looked for again, a few times.
constexpr int MaxTries = 30;
// With 30 tries there are 29 pauses, so giving up takes at least 2.9 seconds, and up to 2 seconds
// more for each attempt whose script stays silent.
constexpr int RetryMs = 100;
constexpr int ScriptAnswerMs = 2000;
} // namespace

DevToolsPageAttacher::DevToolsPageAttacher(Send send, QObject *parent) : QObject(parent), m_send(std::move(send)) {}

void DevToolsPageAttacher::attach(QWebEnginePage *page, Done done)
{
    start(page, std::move(done), 0);
}

void DevToolsPageAttacher::start(QWebEnginePage *page, Done done, int tries)
{
    // A new token for each attempt keeps a mark left by an earlier one from matching.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A page whose renderer has just ended (or not yet started) may never answer the script: the attempt
    // then counts as one that found no target, rather than leaving the page without a session for good.
    auto answered = std::make_shared<bool>(false);
    // The timer and the script's callback share the answered flag: whichever comes first sets it
    // and the other returns, so an attempt goes on along one path only. The empty list sends
    // tryTargets straight to its retry branch.
    QTimer::singleShot(ScriptAnswerMs, this, [this, target = QPointer<QWebEnginePage>(page), answered, done, tries] {
        if (!target || std::exchange(*answered, true)) return;
        tryTargets(target, {}, QString(), done, tries);
    });
    page->runJavaScript(
        QStringLiteral("window.__velmoraDevToolsToken = '%1'; true").arg(token),
        [this, target = QPointer<QWebEnginePage>(page), token, done, tries, answered](const QVariant &) {
            if (!target || std::exchange(*answered, true)) return;
            m_send(QString(), QStringLiteral("Target.getTargets"), {},
                   [this, target, token, done, tries](const DevToolsReply &reply) {
                       if (!target) return;
                       QStringList ids;
                       for (const QJsonValue &v : reply.result.value(QStringLiteral("targetInfos")).toArray()) {
                           const QJsonObject info = v.toObject();
                           if (info.value(QStringLiteral("type")).toString() == QLatin1String("page"))
                               ids.append(info.value(QStringLiteral("targetId")).toString());
                       }
                       tryTargets(target, ids, token, done, tries);
                   });
        });
}

void DevToolsPageAttacher::tryTargets(QWebEnginePage *page, QStringList targetIds, const QString &token, Done done,
                                      int tries)
{
    if (targetIds.isEmpty()) {
        // Tries count from 0, so the attempt with tries 29 is the last: 29 + 1 reaches 30 and done
        // gets an empty id.
        if (tries + 1 >= MaxTries) {
            done(QString());
            return;
        }
        QTimer::singleShot(RetryMs, this, [this, target = QPointer<QWebEnginePage>(page), done, tries] {
            if (target) start(target, done, tries + 1);
        });
        return;
    }
    const QString targetId = targetIds.takeFirst();
    const QPointer<QWebEnginePage> target(page);
    m_send(QString(), QStringLiteral("Target.attachToTarget"),
           {{QStringLiteral("targetId"), targetId}, {QStringLiteral("flatten"), true}},
           [this, target, targetIds, token, done, tries](const DevToolsReply &reply) {
               if (!target) return;
               const QString sid = reply.result.value(QStringLiteral("sessionId")).toString();
               // A target that cannot be attached to, for instance because it closed since the
               // listing, is skipped for the next one.
               if (!reply.ok || sid.isEmpty()) {
                   tryTargets(target, targetIds, token, done, tries);
                   return;
               }
               m_send(sid, QStringLiteral("Runtime.evaluate"),
                      {{QStringLiteral("expression"), QStringLiteral("window.__velmoraDevToolsToken")},
                       {QStringLiteral("returnByValue"), true}},
                      [this, target, targetIds, token, done, tries, sid](const DevToolsReply &probe) {
                          const QString value = probe.result.value(QStringLiteral("result"))
                                                    .toObject()
                                                    .value(QStringLiteral("value"))
                                                    .toString();
                          // A page without the token yields undefined, which reads as an empty
                          // string here and cannot equal a UUID. The session is detached even when
                          // the page is gone, so that it does not stay open unused.
                          if (!target || value != token) {
                              m_send(QString(), QStringLiteral("Target.detachFromTarget"),
                                     {{QStringLiteral("sessionId"), sid}}, [](const DevToolsReply &) {});
                              if (target) tryTargets(target, targetIds, token, done, tries);
                              return;
                          }
                          target->runJavaScript(QStringLiteral("delete window.__velmoraDevToolsToken"));
                          done(sid);
                      });
           });
}

} // namespace browser
