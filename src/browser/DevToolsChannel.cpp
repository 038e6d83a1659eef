#include "browser/DevToolsChannel.h"

#include "browser/DevToolsRelay.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUuid>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

namespace browser {
namespace {

// The DevTools page loads only its HTML: the inspector's scripts would enable every domain on the
// pages (a `debugger;` would then pause them) and cost tens of MiB. The embedder's bridge
// (InspectorFrontendHost, DevToolsAPI) is injected without a request and stays.
class BlockInspectorScripts : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (url.scheme() == QLatin1String("devtools") && url.path().endsWith(QLatin1String(".js"))) info.block(true);
    }
};

// Every protocol message for the frontend goes to the relay object; the inspector itself is not there.
const char *const InstallRelay = R"JS((function () {
  if (window.__velmoraChannel) return true;
  window.__velmoraChannel = true;
  window.InspectorFrontendAPI = window.InspectorFrontendAPI || new Proxy({}, { get: () => () => {} });
  let out = null;
  const early = [];
  new QWebChannel(qt.webChannelTransport, (channel) => {
    out = channel.objects.relay;
    for (const m of early) out.deliver(m);
    early.length = 0;
  });
  const relay = (m) => { if (out) out.deliver(m); else early.push(m); };
  DevToolsAPI.dispatchMessage = relay;
  let buffer = '', expected = 0;
  DevToolsAPI.dispatchMessageChunk = (chunk, size) => {
    if (size) { buffer = ''; expected = size; }
    buffer += chunk;
    if (new TextEncoder().encode(buffer).length >= expected) { const m = buffer; buffer = ''; expected = 0; relay(m); }
  };
  return true;
})())JS";

QString webChannelScript()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString jsStringLiteral(const QByteArray &utf8)
{
    const QByteArray array = QJsonDocument(QJsonArray{QString::fromUtf8(utf8)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

DevToolsChannel::DevToolsChannel(QWebEngineProfile *profile, QObject *parent) : QObject(parent), m_profile(profile)
{
    m_dummy = std::make_unique<QWebEnginePage>(m_profile);
    auto *frontend = new QWebEnginePage(m_profile);
    m_frontend.reset(frontend);
    frontend->setUrlRequestInterceptor(new BlockInspectorScripts(frontend));
    auto *relay = new DevToolsRelay(frontend);
    relay->sink = [this](const QString &json) { onRelay(json.toUtf8()); };
    auto *webChannel = new QWebChannel(frontend);
    webChannel->registerObject(QStringLiteral("relay"), relay);
    frontend->setWebChannel(webChannel);
    connect(frontend, &QWebEnginePage::loadFinished, this, &DevToolsChannel::frontendLoaded);
    m_dummy->setUrl(QUrl(QStringLiteral("about:blank")));
    m_dummy->setDevToolsPage(frontend);
}

DevToolsChannel::~DevToolsChannel()
{
    // Nobody is left to answer: pending callbacks are dropped, not called into a dying owner.
    for (Pending &p : m_pending)
        delete p.timer;
    m_pending.clear();
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
        if (it->page) disconnect(it->page, nullptr, this, nullptr);
    if (m_dummy) m_dummy->setDevToolsPage(nullptr);
    m_frontend.reset();
    m_dummy.reset();
}

DevToolsReply DevToolsChannel::errorReply(int code, const QString &message)
{
    DevToolsReply r;
    r.errorCode = code;
    r.errorMessage = message;
    return r;
}

void DevToolsChannel::frontendLoaded(bool ok)
{
    if (m_ready || m_failed) return;
    if (!ok) {
        failAll(ErrorChannelFailed, QStringLiteral("The DevTools channel could not start"));
        return;
    }
    const QString channelScript = webChannelScript();
    if (channelScript.isEmpty()) {
        failAll(ErrorChannelFailed, QStringLiteral("The DevTools channel could not start"));
        return;
    }
    m_frontend->runJavaScript(
        channelScript + QStringLiteral(";\n") + QString::fromUtf8(InstallRelay), [this](const QVariant &installed) {
            if (m_ready || m_failed) return;
            if (!installed.toBool()) {
                failAll(ErrorChannelFailed, QStringLiteral("The DevTools channel could not start"));
                return;
            }
            m_ready = true;
            const QList<Queued> root = std::exchange(m_rootWaiting, {});
            for (const Queued &q : root)
                send(QString(), q.method, q.params, q.callback, q.timeoutMs, nullptr);
            for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
                if (!it->waiting.isEmpty() && !it->attaching) attach(*it);
        });
}

void DevToolsChannel::execute(QWebEnginePage *page, const QString &method, const QJsonObject &params, Callback callback,
                              int timeoutMs)
{
    if (m_failed) {
        QMetaObject::invokeMethod(
            this,
            [callback] { callback(errorReply(ErrorChannelFailed, QStringLiteral("The DevTools channel failed"))); },
            Qt::QueuedConnection);
        return;
    }
    if (!page) {
        if (m_ready)
            send(QString(), method, params, std::move(callback), timeoutMs, nullptr);
        else
            m_rootWaiting.append({method, params, std::move(callback), timeoutMs});
        return;
    }
    Session *session = sessionFor(page);
    if (method.endsWith(QLatin1String(".enable")) && !session->enabledDomains.contains(method))
        session->enabledDomains.append(method);
    if (method.endsWith(QLatin1String(".disable")))
        session->enabledDomains.removeAll(method.chopped(8) + QStringLiteral(".enable"));
    if (m_ready && !session->sessionId.isEmpty()) {
        send(session->sessionId, method, params, std::move(callback), timeoutMs, page);
        return;
    }
    session->waiting.append({method, params, std::move(callback), timeoutMs});
    if (m_ready && !session->attaching) attach(*session);
}

void DevToolsChannel::subscribe(QWebEnginePage *page, QObject *context, EventHandler handler)
{
    if (!page || !context) return;
    sessionFor(page);
    m_subscribers[page].append({context, std::move(handler)});
}

DevToolsChannel::Session *DevToolsChannel::sessionFor(const QWebEnginePage *page)
{
    auto it = m_sessions.find(page);
    if (it == m_sessions.end()) {
        Session s;
        s.page = const_cast<QWebEnginePage *>(page);
        it = m_sessions.insert(page, s);
        connect(page, &QObject::destroyed, this, &DevToolsChannel::pageDestroyed);
    }
    return &*it;
}

DevToolsChannel::Session *DevToolsChannel::sessionById(const QString &sessionId)
{
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
        if (!sessionId.isEmpty() && it->sessionId == sessionId) return &*it;
    return nullptr;
}

void DevToolsChannel::send(const QString &sessionId, const QString &method, const QJsonObject &params,
                           Callback callback, int timeoutMs, QWebEnginePage *page)
{
    const qint64 id = m_nextId++;
    Pending pending;
    pending.callback = std::move(callback);
    pending.page = page;
    pending.forPage = page != nullptr;
    pending.timer = new QTimer(this);
    pending.timer->setSingleShot(true);
    connect(pending.timer, &QTimer::timeout, this, [this, id, method] {
        const auto it = m_pending.find(id);
        if (it == m_pending.end()) return;
        Pending p = *it;
        m_pending.erase(it);
        p.timer->deleteLater();
        p.callback(errorReply(ErrorTimeout, QStringLiteral("No reply to %1 in time").arg(method)));
    });
    pending.timer->start(timeoutMs);
    pending.method = method;
    pending.params = params;
    pending.timeoutMs = timeoutMs;
    m_pending.insert(id, pending);

    QJsonObject message{
        {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
    if (!sessionId.isEmpty()) message.insert(QStringLiteral("sessionId"), sessionId);
    sendRaw(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

void DevToolsChannel::sendRaw(const QByteArray &message)
{
    m_frontend->runJavaScript(QStringLiteral("InspectorFrontendHost.sendMessageToBackend(") + jsStringLiteral(message) +
                              QStringLiteral(")"));
}

void DevToolsChannel::attach(Session &session)
{
    QWebEnginePage *page = session.page;
    if (!page) return;
    session.attaching = true;
    session.token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The page is found among the browser's targets by a token that only it holds.
    page->runJavaScript(QStringLiteral("window.__velmoraDevToolsToken = '%1'; true").arg(session.token),
                        [this, target = QPointer<QWebEnginePage>(page)](const QVariant &) {
                            if (!target) return;
                            send(
                                QString(), QStringLiteral("Target.getTargets"), {},
                                [this, target](const DevToolsReply &reply) {
                                    if (!target) return;
                                    QStringList ids;
                                    for (const QJsonValue &v :
                                         reply.result.value(QStringLiteral("targetInfos")).toArray()) {
                                        const QJsonObject info = v.toObject();
                                        if (info.value(QStringLiteral("type")).toString() == QLatin1String("page"))
                                            ids.append(info.value(QStringLiteral("targetId")).toString());
                                    }
                                    tryTargets(target, ids);
                                },
                                10000, nullptr);
                        });
}

void DevToolsChannel::tryTargets(QWebEnginePage *page, QStringList targetIds)
{
    Session *session = sessionFor(page);
    if (targetIds.isEmpty()) {
        // Not found (the page was between documents): try again shortly, a few times.
        static constexpr int MaxTries = 30;
        if (++session->attachTries <= MaxTries) {
            QTimer::singleShot(100, this, [this, target = QPointer<QWebEnginePage>(page)] {
                if (target) attach(*sessionFor(target));
            });
            return;
        }
        session->attaching = false;
        session->attachTries = 0;
        const QList<Queued> waiting = std::exchange(session->waiting, {});
        for (const Queued &q : waiting)
            q.callback(errorReply(ErrorChannelFailed, QStringLiteral("The page could not be reached")));
        return;
    }
    const QString targetId = targetIds.takeFirst();
    const QString token = session->token;
    const QPointer<QWebEnginePage> target(page);
    send(
        QString(), QStringLiteral("Target.attachToTarget"),
        {{QStringLiteral("targetId"), targetId}, {QStringLiteral("flatten"), true}},
        [this, target, targetIds, token](const DevToolsReply &reply) {
            if (!target) return;
            const QString sid = reply.result.value(QStringLiteral("sessionId")).toString();
            if (!reply.ok || sid.isEmpty()) {
                tryTargets(target, targetIds);
                return;
            }
            send(
                sid, QStringLiteral("Runtime.evaluate"),
                {{QStringLiteral("expression"), QStringLiteral("window.__velmoraDevToolsToken")},
                 {QStringLiteral("returnByValue"), true}},
                [this, target, targetIds, token, sid](const DevToolsReply &probe) {
                    const QString value = probe.result.value(QStringLiteral("result"))
                                              .toObject()
                                              .value(QStringLiteral("value"))
                                              .toString();
                    if (!target || value != token) {
                        send(
                            QString(), QStringLiteral("Target.detachFromTarget"), {{QStringLiteral("sessionId"), sid}},
                            [](const DevToolsReply &) {}, 10000, nullptr);
                        if (target) tryTargets(target, targetIds);
                        return;
                    }
                    Session *session = sessionFor(target);
                    session->sessionId = sid;
                    session->attaching = false;
                    session->attachTries = 0;
                    target->runJavaScript(QStringLiteral("delete window.__velmoraDevToolsToken"));
                    for (const QString &enable : session->enabledDomains)
                        send(
                            sid, enable, {}, [](const DevToolsReply &) {}, 10000, target);
                    flush(*session);
                },
                10000, target);
        },
        10000, nullptr);
}

void DevToolsChannel::flush(Session &session)
{
    const QList<Queued> waiting = std::exchange(session.waiting, {});
    for (const Queued &q : waiting)
        send(session.sessionId, q.method, q.params, q.callback, q.timeoutMs, session.page);
}

void DevToolsChannel::onRelay(const QByteArray &json)
{
    const QJsonObject message = QJsonDocument::fromJson(json).object();
    if (message.contains(QStringLiteral("id"))) {
        const qint64 id = qint64(message.value(QStringLiteral("id")).toDouble());
        const auto it = m_pending.find(id);
        if (it == m_pending.end()) return; // timed out already
        Pending p = *it;
        m_pending.erase(it);
        p.timer->stop();
        p.timer->deleteLater();
        DevToolsReply reply;
        if (message.contains(QStringLiteral("error"))) {
            const QJsonObject error = message.value(QStringLiteral("error")).toObject();
            // The page's target was replaced (a navigation) before the detach event reached us: the
            // command goes again, through a new session.
            if (p.forPage && p.page && !p.retried && error.value(QStringLiteral("code")).toInt() == -32602 &&
                error.value(QStringLiteral("message")).toString().contains(QLatin1String("session"))) {
                const QString stale = message.value(QStringLiteral("sessionId")).toString();
                Session *session = sessionFor(p.page);
                if (stale.isEmpty() || session->sessionId == stale) session->sessionId.clear();
                session->waiting.append({p.method, p.params, p.callback, p.timeoutMs});
                if (m_ready && !session->attaching) attach(*session);
                return;
            }
            reply.errorCode = error.value(QStringLiteral("code")).toInt();
            reply.errorMessage = error.value(QStringLiteral("message")).toString();
        } else {
            reply.ok = true;
            reply.result = message.value(QStringLiteral("result")).toObject();
        }
        if (p.forPage && !p.page) reply = errorReply(ErrorPageGone, QStringLiteral("The page is gone"));
        p.callback(reply);
        return;
    }
    const QString method = message.value(QStringLiteral("method")).toString();
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    const QString sessionId = message.value(QStringLiteral("sessionId")).toString();
    if (sessionId.isEmpty()) {
        if (method == QLatin1String("Target.detachedFromTarget")) {
            // The page's session ended (its renderer went, or it closed): the next command attaches anew.
            if (Session *s = sessionById(params.value(QStringLiteral("sessionId")).toString())) {
                s->sessionId.clear();
                if (!s->waiting.isEmpty() || m_subscribers.contains(s->page.data())) attach(*s);
            }
        }
        return;
    }
    Session *session = sessionById(sessionId);
    if (!session || !session->page) return;
    auto subs = m_subscribers.find(session->page.data());
    if (subs == m_subscribers.end()) return;
    subs->removeIf([](const Subscriber &s) { return s.context.isNull(); });
    const QList<Subscriber> current = *subs;
    for (const Subscriber &s : current)
        if (s.context) s.handler(method, params);
}

void DevToolsChannel::failAll(int code, const QString &text)
{
    m_failed = true;
    const auto pending = std::exchange(m_pending, {});
    for (const Pending &p : pending) {
        p.timer->deleteLater();
        p.callback(errorReply(code, text));
    }
    const QList<Queued> root = std::exchange(m_rootWaiting, {});
    for (const Queued &q : root)
        q.callback(errorReply(code, text));
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        const QList<Queued> waiting = std::exchange(it->waiting, {});
        for (const Queued &q : waiting)
            q.callback(errorReply(code, text));
    }
}

void DevToolsChannel::pageDestroyed(QObject *object)
{
    const auto *page = static_cast<const QWebEnginePage *>(object);
    const auto it = m_sessions.find(page);
    if (it == m_sessions.end()) return;
    const Session session = *it;
    m_sessions.erase(it);
    m_subscribers.remove(page);
    if (!session.sessionId.isEmpty())
        send(
            QString(), QStringLiteral("Target.detachFromTarget"), {{QStringLiteral("sessionId"), session.sessionId}},
            [](const DevToolsReply &) {}, 10000, nullptr);
    for (const Queued &q : session.waiting)
        q.callback(errorReply(ErrorPageGone, QStringLiteral("The page is gone")));
    // Commands already sent to it answer now.
    QList<Pending> gone;
    for (auto p = m_pending.begin(); p != m_pending.end();) {
        if (p->forPage && p->page.isNull()) {
            gone.append(*p);
            p = m_pending.erase(p);
        } else {
            ++p;
        }
    }
    for (const Pending &p : gone) {
        p.timer->deleteLater();
        p.callback(errorReply(ErrorPageGone, QStringLiteral("The page is gone")));
    }
}

} // namespace browser
