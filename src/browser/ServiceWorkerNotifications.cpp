/*
 * Asks a site's service workers about a notification by evaluating JavaScript inside them over the
 * DevTools channel. readOptions() and prepareAction() choose the function; evaluate() turns it
 * into a call with the notification's texts and finds the workers of the same origin. tryWorkers()
 * then attaches to them one after another until one returns something other than null. Results
 * come through the done callback, which receives a null value when no worker has an answer.
 */
#include "browser/ServiceWorkerNotifications.h"

#include "browser/DevToolsChannel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace browser {

namespace {

// Each step has a worker's round trip to make; a worker that does not answer in this time is passed over.
constexpr int StepTimeoutMs = 3000;

// The notification among the worker's own, the newest of those that match.
QString findFunction()
{
    // With no match, pop() gives undefined, which both functions built on this one turn into null.
    return QStringLiteral(R"JS(async (title, body, tag) => {
  const all = await self.registration.getNotifications();
  return all.filter((n) => n.title === title && n.body === body && n.tag === tag).pop();
})JS");
}

QString readFunction()
{
    // The null for an unknown notification sends tryWorkers() on to the next worker. The fields
    // are copied into plain booleans and strings because the result travels back as JSON.
    return QStringLiteral(R"JS(async (title, body, tag) => {
  const n = await (%1)(title, body, tag);
  if (!n) return null;
  return {silent: !!n.silent, requireInteraction: !!n.requireInteraction,
          actions: Array.from(n.actions || [], (a) => ({action: String(a.action), title: String(a.title)}))};
})JS")
        .arg(findFunction());
}

// The engine's click is trusted (waitUntil, clients.openWindow and focus work as for any click) but carries
// no action: a listener that runs before the worker's own (a capturing one at the target) gives the event
// the action chosen for that notification.
QString actionFunction()
{
    // The list of pending choices hangs on the worker's global object under a shared symbol, so a
    // second call finds it and adds no second listener. A click takes the first entry with its
    // title, body and tag and removes it, so each choice serves one click. The property defined on
    // the event itself hides the inherited action, and the worker's own listener reads the chosen
    // one.
    return QStringLiteral(R"JS(async (title, body, tag, action) => {
  if (!(await (%1)(title, body, tag))) return null;
  const key = Symbol.for('velmora.notification-actions');
  let pending = self[key];
  if (!pending) {
    pending = [];
    Object.defineProperty(self, key, {value: pending});
    self.addEventListener('notificationclick', (event) => {
      const n = event.notification;
      const i = pending.findIndex((p) => p.title === n.title && p.body === n.body && p.tag === n.tag);
      if (i >= 0) Object.defineProperty(event, 'action', {value: pending.splice(i, 1)[0].action});
    }, {capture: true});
  }
  pending.push({title, body, tag, action});
  return true;
})JS")
        .arg(findFunction());
}

} // namespace

ServiceWorkerNotifications::ServiceWorkerNotifications(DevToolsChannel *channel, QObject *parent)
    : QObject(parent), m_channel(channel)
{
}

// Only scheme, host and port are kept, so a worker's script URL compares equal to any other
// address of its site. A URL without a port gives -1, which setPort() takes as none.
QUrl ServiceWorkerNotifications::originOf(const QUrl &url)
{
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host());
    origin.setPort(url.port());
    return origin;
}

void ServiceWorkerNotifications::readOptions(const Identity &notification,
                                             std::function<void(std::optional<Options>)> done)
{
    // The function for reading has three parameters, so JavaScript ignores the null passed as the
    // fourth.
    evaluate(notification, readFunction(), QJsonValue(), [done](const QJsonValue &value) {
        // Anything but an object means that no worker returned the notification's options, which
        // is told apart from options that are all false.
        if (!value.isObject()) {
            done(std::nullopt);
            return;
        }
        const QJsonObject o = value.toObject();
        Options options;
        options.silent = o.value(QStringLiteral("silent")).toBool();
        options.requireInteraction = o.value(QStringLiteral("requireInteraction")).toBool();
        for (const QJsonValue &a : o.value(QStringLiteral("actions")).toArray())
            options.actions.append({a[QStringLiteral("action")].toString(), a[QStringLiteral("title")].toString()});
        done(options);
    });
}

void ServiceWorkerNotifications::prepareAction(const Identity &notification, const QString &action,
                                               std::function<void(bool)> done)
{
    // The script returns true once the choice is queued; the null of a failed search becomes false
    // here.
    evaluate(notification, actionFunction(), action, [done](const QJsonValue &value) { done(value.toBool()); });
}

void ServiceWorkerNotifications::evaluate(const Identity &notification, const QString &function,
                                          const QJsonValue &extra, Done done)
{
    // Without a channel, done runs before this method returns, so a caller must be ready for its
    // callback at once.
    if (!m_channel) {
        done(QJsonValue());
        return;
    }
    // The arguments are written as JSON, which escapes quotes and line breaks, so the texts stay
    // string literals in the script. The result has the form
    // (function)(...["Title","Body","tag","open"]), with the array spread over the parameters.
    const QJsonArray arguments{notification.title, notification.body, notification.tag, extra};
    const QString expression = QLatin1Char('(') + function + QStringLiteral(")(...") +
                               QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)) +
                               QLatin1Char(')');
    const QUrl origin = originOf(notification.origin);
    m_channel->execute(
        nullptr, QStringLiteral("Target.getTargets"), {}, this,
        [this, origin, expression, done](const DevToolsReply &reply) {
            // A reply without targetInfos leaves this list empty, and tryWorkers() then ends with
            // a null value.
            QStringList workers;
            for (const QJsonValue &v : reply.result.value(QStringLiteral("targetInfos")).toArray()) {
                const QJsonObject info = v.toObject();
                if (info.value(QStringLiteral("type")).toString() == QLatin1String("service_worker") &&
                    originOf(QUrl(info.value(QStringLiteral("url")).toString())) == origin)
                    workers.append(info.value(QStringLiteral("targetId")).toString());
            }
            tryWorkers(workers, expression, done);
        },
        StepTimeoutMs);
}

void ServiceWorkerNotifications::tryWorkers(QStringList targetIds, const QString &expression, Done done)
{
    // Each call takes one id off its own copy of the list and hands the rest to its callbacks, so
    // the chain ends here at the latest once every worker has been tried.
    if (targetIds.isEmpty() || !m_channel) {
        done(QJsonValue());
        return;
    }
    const QString targetId = targetIds.takeFirst();
    m_channel->execute(
        nullptr, QStringLiteral("Target.attachToTarget"),
        {{QStringLiteral("targetId"), targetId}, {QStringLiteral("flatten"), true}}, this,
        [this, targetIds, expression, done](const DevToolsReply &attached) {
            const QString session = attached.result.value(QStringLiteral("sessionId")).toString();
            // A worker that cannot be attached to costs only its own turn; the remaining ones are
            // still asked.
            if (!attached.ok || session.isEmpty() || !m_channel) {
                tryWorkers(targetIds, expression, done);
                return;
            }
            // The functions are async: without awaitPromise the reply would describe a pending
            // promise, and without returnByValue an object would come back as a handle instead of
            // its contents.
            m_channel->executeInSession(
                session, QStringLiteral("Runtime.evaluate"),
                {{QStringLiteral("expression"), expression},
                 {QStringLiteral("awaitPromise"), true},
                 {QStringLiteral("returnByValue"), true}},
                this,
                [this, session, targetIds, expression, done](const DevToolsReply &reply) {
                    // The session is only for this question: a worker with a session open stays running.
                    if (m_channel)
                        m_channel->execute(nullptr, QStringLiteral("Target.detachFromTarget"),
                                           {{QStringLiteral("sessionId"), session}}, this, {}, StepTimeoutMs);
                    // Runtime.evaluate nests its answer as {"result": {"value": ...}}; a missing
                    // level reads as undefined.
                    const QJsonValue value =
                        reply.result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
                    // Null or undefined means that this worker did not find the notification, so
                    // the next is asked. The first real value ends the search, and done is called
                    // once.
                    if (!reply.ok || value.isNull() || value.isUndefined())
                        tryWorkers(targetIds, expression, done);
                    else
                        done(value);
                },
                StepTimeoutMs);
        },
        StepTimeoutMs);
}

} // namespace browser
