/*
 * Carries DevTools protocol commands and events for many pages, and for the browser as a whole,
 * over one shared transport. A page's command is sent through the page's session, or parked in
 * that session's waiting list until an attach brings one. send() files a command in m_pending
 * under its id, where a reply, a timeout or a loss takes it out again. Events are routed by
 * session id to the page's subscribers, with the sessions attached below a page's session counted
 * as the page's. When a renderer or the transport goes, the session ids are forgotten and
 * unanswered page commands get one more try through a new session.
 */
#include "browser/DevToolsChannel.h"

#include "browser/DevToolsPageAttacher.h"
#include "browser/DevToolsTransport.h"

#include <QSet>
#include <QTimer>

#include <QWebEnginePage>
#include <algorithm>

namespace browser {
namespace {
// A command for a session that no longer exists (the page's target was replaced by a navigation
// before the detach event reached us) is refused by the browser's own session as invalid params: the
// reply then lacks the session's id, which every answer from within a session carries.
constexpr int ErrorInvalidParams = -32602;
// Limits the commands the channel issues for itself: the steps of an attach, replayed enables,
// turning the network domain off, and detaching.
constexpr int InternalTimeoutMs = 10000;
} // namespace

// The attacher reaches the browser through this function alone. Its commands carry no page and are
// marked internal, so transportLost() drops them unanswered: the attach they belong to is void by
// then, and a later attach starts from its first step.
DevToolsChannel::DevToolsChannel(QWebEngineProfile *profile, QObject *parent)
    : QObject(parent), m_transport(new DevToolsTransport(profile, this)),
      m_attacher(new DevToolsPageAttacher(
          [this](const QString &sessionId, const QString &method, const QJsonObject &params, Internal done) {
              Command command{method, params, std::move(done), InternalTimeoutMs};
              command.internal = true;
              send(sessionId, std::move(command), nullptr);
          },
          this))
{
    connect(m_transport, &DevToolsTransport::ready, this, &DevToolsChannel::transportReady);
    connect(m_transport, &DevToolsTransport::lost, this, &DevToolsChannel::transportLost);
    connect(m_transport, &DevToolsTransport::gaveUp, this, &DevToolsChannel::unrecoverable);
    // Answers what is outstanding at the moment of failure; commands that come afterwards are
    // refused in execute().
    connect(m_transport, &DevToolsTransport::failed, this,
            [this] { failAll(ErrorChannelFailed, QStringLiteral("The DevTools channel could not start")); });
    connect(m_transport, &DevToolsTransport::messageReceived, this, &DevToolsChannel::onMessage);
}

DevToolsChannel::~DevToolsChannel()
{
    // Nobody is left to answer: pending commands are dropped, not answered into a dying owner.
    for (Pending &p : m_pending)
        delete p.timer;
    m_pending.clear();
    // The QObject base would cut these connections too, but not before m_sessions and the other
    // members are destroyed. Cutting them here keeps a page's signal from reaching a
    // half-destroyed channel.
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
        if (it->page) disconnect(it->page, nullptr, this, nullptr);
}

bool DevToolsChannel::isReady() const
{
    return m_transport->isReady();
}

bool DevToolsChannel::hasFailed() const
{
    return m_transport->hasFailed();
}

// Takes one of three routes: a page's Network.enable is held back while that domain is not
// allowed, a command without a page goes to the browser's own session, and the rest go through the
// page's session. The callback does not run inside this call, even for an immediate refusal, since
// deliverTo() queues it.
void DevToolsChannel::execute(QWebEnginePage *page, const QString &method, const QJsonObject &params, QObject *context,
                              Callback callback, int timeoutMs)
{
    Command command{method, params, deliverTo(context, std::move(callback)), timeoutMs};
    if (page && !m_networkAllowed && isNetworkEnable(method)) {
        // Remembered, so that it holds once allowed; nothing starts for it meanwhile.
        Session *session = sessionFor(page);
        // Removing before appending keeps one entry per method, with the latest parameters. The
        // entry also moves to the end, so a replay follows the order in which the domains were
        // last asked for.
        session->enabledDomains.removeIf([&](const std::pair<QString, QJsonObject> &d) { return d.first == method; });
        session->enabledDomains.append({method, params});
        m_heldBack.append({page, std::move(command)});
        return;
    }
    // The channel's pages are made for its first command, not with the program.
    m_transport->start();
    // failAll() has run by the time the transport counts as failed, so a command parked now would
    // have nobody to answer it.
    if (m_transport->hasFailed()) {
        command.done(DevToolsReply::error(ErrorChannelFailed, QStringLiteral("The DevTools channel failed")));
        return;
    }
    if (!page) {
        // Commands parked here are sent by transportReady(), ahead of any new attach.
        if (m_transport->isReady())
            send(QString(), std::move(command), nullptr);
        else
            m_rootWaiting.append(std::move(command));
        return;
    }
    Session *session = sessionFor(page);
    // Auto-attach is a setting of the session, so a new session needs it again just as it needs
    // the enabled domains. It has no disable form; a later call simply replaces the remembered
    // parameters.
    if (method == QLatin1String("Target.setAutoAttach")) {
        session->enabledDomains.removeIf([&](const std::pair<QString, QJsonObject> &d) { return d.first == method; });
        session->enabledDomains.append({method, params});
    } else if (method.endsWith(QLatin1String(".enable")) || method.endsWith(QLatin1String(".disable"))) {
        // A disable is turned into the name of the enable it cancels: ".disable" has 8 characters,
        // so "Page.disable" is cut to "Page" and becomes "Page.enable".
        const QString enable =
            method.endsWith(QLatin1String(".enable")) ? method : method.chopped(8) + QStringLiteral(".enable");
        // The record is changed when the command is asked for, not when it is answered, so a
        // session attached in between already gets the new state.
        session->enabledDomains.removeIf([&](const std::pair<QString, QJsonObject> &d) { return d.first == enable; });
        if (method == enable) session->enabledDomains.append({method, params});
    }
    queue(page, std::move(command));
}

// Wraps a caller's callback for use as a command's done. Without a context the channel itself
// stands in, so the callback then lasts as long as the channel does.
DevToolsChannel::Internal DevToolsChannel::deliverTo(QObject *context, Callback callback)
{
    // The reply goes through the context's event queue: if the context goes first, so does the call.
    const QPointer<QObject> guard(context ? context : this);
    // The guard covers a context that went before the reply came; the queued call covers one that
    // goes between the reply and its delivery, as Qt discards events posted to a destroyed object.
    return [guard, callback = std::move(callback)](const DevToolsReply &reply) {
        if (!guard || !callback) return;
        QMetaObject::invokeMethod(
            guard.data(), [callback, reply] { callback(reply); }, Qt::QueuedConnection);
    };
}

// Sends to a session id the caller already holds. The command carries no page, so onReply() hands
// a stale-session error straight to the caller instead of trying again through a new session.
void DevToolsChannel::executeInSession(const QString &sessionId, const QString &method, const QJsonObject &params,
                                       QObject *context, Callback callback, int timeoutMs)
{
    Internal done = deliverTo(context, std::move(callback));
    // A session of a channel that has restarted since is gone with it.
    if (!m_transport->isReady() || sessionId.isEmpty()) {
        done(DevToolsReply::error(ErrorChannelFailed, QStringLiteral("The session is gone")));
        return;
    }
    send(sessionId, {method, params, std::move(done), timeoutMs}, nullptr);
}

// The session id must be among the children recorded for this very page; an id that belongs to
// another page, or that has been detached, is refused at once.
void DevToolsChannel::executeInChildSession(QWebEnginePage *page, const QString &sessionId, const QString &method,
                                            const QJsonObject &params, QObject *context, Callback callback,
                                            int timeoutMs)
{
    Command command{method, params, deliverTo(context, std::move(callback)), timeoutMs};
    // Marks the command as not repeatable: a new session of the page would not have a child with
    // this id, so a loss is reported as an error rather than retried.
    command.child = true;
    const Session *owner = ownerOfChild(sessionId);
    if (!page || !m_transport->isReady() || !owner || owner->page != page) {
        command.done(DevToolsReply::error(ErrorPageGone, QStringLiteral("The session is gone")));
        return;
    }
    send(sessionId, std::move(command), page);
}

// Finds the page session under which a child was recorded. Nested children are recorded under the
// page's session as well, so a single level of lookup is enough.
DevToolsChannel::Session *DevToolsChannel::ownerOfChild(const QString &sessionId)
{
    if (sessionId.isEmpty()) return nullptr;
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
        if (it->children.contains(sessionId)) return &*it;
    return nullptr;
}

// Once forgotten here, these sessions have no owner: their later events are discarded in onEvent()
// and executeInChildSession() refuses them.
void DevToolsChannel::dropChildren(Session &session)
{
    session.children.clear();
}

// Sends at once when the page has a session; otherwise the command waits, in order, for attached()
// to send it.
void DevToolsChannel::queue(QWebEnginePage *page, Command command)
{
    Session *session = sessionFor(page);
    if (m_transport->isReady() && !session->sessionId.isEmpty()) {
        send(session->sessionId, std::move(command), page);
        return;
    }
    session->waiting.append(std::move(command));
    // With an attach under way, its completion takes the command along. Without a ready transport,
    // transportReady() starts the attach, and after a renderer's end pageLoaded() does.
    if (m_transport->isReady() && !session->attaching && !session->rendererGone) attach(*session);
}

// Adapts a handler that does not care which session an event came from: the session id is dropped
// before the handler is called.
void DevToolsChannel::subscribe(QWebEnginePage *page, QObject *context, EventHandler handler,
                                const QStringList &methods, const QStringList &params)
{
    Subscription wants;
    wants.methods = methods;
    wants.params = params;
    subscribe(
        page, context,
        [handler = std::move(handler)](const QString &, const QString &method, const QJsonObject &p) {
            handler(method, p);
        },
        wants);
}

void DevToolsChannel::subscribe(QWebEnginePage *page, QObject *context, SessionEventHandler handler,
                                const Subscription &subscription)
{
    // A missing page or context means no subscription at all, with no error to the caller.
    if (!page || !context) return;
    // This creates the page's record and hooks its signals but attaches nothing. The session comes
    // with a command for the page, or when the transport becomes ready, where a live subscriber is
    // reason enough to attach.
    sessionFor(page);
    m_subscribers[page].append({context, std::move(handler), subscription});
    // Queued, so the filter is worked out again from the event loop, once the context has been
    // destroyed completely.
    connect(context, &QObject::destroyed, this, &DevToolsChannel::updateEventFilter, Qt::QueuedConnection);
    updateEventFilter();
}

// Rebuilds the filter from scratch at each change. If one subscriber wants "args" of an event and
// another "timestamp", both parameters are let through; if one requires the text "a" and the other
// "b", the text condition is dropped and each message passes.
void DevToolsChannel::updateEventFilter()
{
    // The union of what the live subscribers want; one that names no events wants the others whole, one
    // that names no parameters wants the whole event, and one that sets no texts wants every message.
    DevToolsTransport::WantedEvents wanted;
    QSet<QString> whole, everyMessage;
    bool all = false;
    for (auto it = m_subscribers.begin(); it != m_subscribers.end(); ++it)
        for (const Subscriber &s : std::as_const(*it)) {
            if (!s.context) continue;
            if (s.wants.methods.isEmpty()) all = true;
            for (const QString &m : s.wants.methods) {
                // Has to be read before the next line, because wanted[m] creates the entry.
                const bool first = !wanted.contains(m);
                DevToolsTransport::EventFilter &filter = wanted[m];
                if (s.wants.params.isEmpty()) whole.insert(m);
                for (const QString &p : s.wants.params)
                    if (!filter.params.contains(p)) filter.params.append(p);
                // The filter holds one set of required texts per event. The first subscriber's set
                // stands as long as the others name the same one; any difference, or no texts at
                // all, widens the event to each message.
                if (s.wants.mustContain.isEmpty())
                    everyMessage.insert(m);
                else if (first)
                    filter.mustContain = s.wants.mustContain;
                else if (filter.mustContain != s.wants.mustContain)
                    everyMessage.insert(m);
                // One subscriber that wants the event immediately is enough to make it so for the
                // others.
                filter.immediate = filter.immediate || s.wants.immediate;
            }
        }
    // An empty list means no restriction. Clearing has to wait until the subscribers have all been
    // merged, since a later one would otherwise fill the list again and narrow what an earlier one
    // asked for.
    for (auto it = wanted.begin(); it != wanted.end(); ++it) {
        if (all || whole.contains(it.key())) it->params.clear();
        if (all || everyMessage.contains(it.key())) it->mustContain.clear();
    }
    m_transport->setWantedEvents(wanted, all);
}

// Returns the page's record, creating it on first use. The page's signals are connected at that
// moment and not again, so each is handled once however many commands and subscriptions follow.
DevToolsChannel::Session *DevToolsChannel::sessionFor(const QWebEnginePage *page)
{
    auto it = m_sessions.find(page);
    if (it == m_sessions.end()) {
        Session s;
        s.page = const_cast<QWebEnginePage *>(page);
        it = m_sessions.insert(page, s);
        connect(page, &QObject::destroyed, this, &DevToolsChannel::pageDestroyed);
        auto *target = const_cast<QWebEnginePage *>(page);
        connect(target, &QWebEnginePage::renderProcessTerminated, this, [this, target] { rendererGone(target); });
        connect(target, &QWebEnginePage::loadFinished, this, [this, target] { pageLoaded(target); });
    }
    return &*it;
}

DevToolsChannel::Session *DevToolsChannel::sessionById(const QString &sessionId)
{
    // A page without a session has an empty id in its record, so looking for an empty id would
    // return some unattached page.
    if (sessionId.isEmpty()) return nullptr;
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
        if (it->sessionId == sessionId) return &*it;
    return nullptr;
}

// Takes the parked browser-level commands out of their list before sending them, then attaches the
// pages that still need a session. A page whose renderer has ended is left for pageLoaded().
void DevToolsChannel::transportReady()
{
    const QList<Command> root = std::exchange(m_rootWaiting, {});
    for (const Command &c : root)
        send(QString(), c, nullptr);
    // After the channel's own pages came back, every session that is wanted is made anew.
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
        if (wantsSession(*it) && !it->attaching && !it->rendererGone) attach(*it);
}

// A session is worth making for a waiting command or a live subscriber. Remembered domains alone
// do not count: a page with nothing else gets its session back, and the domains with it, at its
// next command.
bool DevToolsChannel::wantsSession(const Session &session) const
{
    if (!session.waiting.isEmpty()) return true;
    const auto subs = m_subscribers.constFind(session.page.data());
    return subs != m_subscribers.cend() &&
           std::any_of(subs->cbegin(), subs->cend(), [](const Subscriber &s) { return !s.context.isNull(); });
}

void DevToolsChannel::transportLost()
{
    // The channel's own pages lost their renderer: no session survives it. What was sent and not yet
    // answered goes again, once, when the pages are back; the steps of an attach are dropped with it.
    const auto pending = std::exchange(m_pending, {});
    // The sessions are reset before any command is put back, so that nothing is sent under an old
    // id. Raising attachRound makes the answer of an attach begun before the loss count as
    // outdated.
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        it->sessionId.clear();
        dropChildren(*it);
        it->attaching = false;
        ++it->attachRound;
    }
    for (Pending p : pending) {
        p.timer->deleteLater();
        if (p.command.internal) continue;
        // A command gets one repeat. If that is lost as well, or the command was for a child
        // session, the caller gets the error.
        if (p.command.retried || p.command.child) {
            p.command.done(DevToolsReply::error(ErrorChannelFailed, QStringLiteral("The DevTools channel restarted")));
            continue;
        }
        p.command.retried = true;
        if (!p.forPage)
            m_rootWaiting.append(p.command);
        else if (p.page)
            sessionFor(p.page)->waiting.append(p.command);
        else
            p.command.done(DevToolsReply::error(ErrorPageGone, QStringLiteral("The page is gone")));
    }
}

// Does for one page what transportLost() does for all: forgets the session, outdates a running
// attach and puts the unanswered commands back. No attach is tried until the page reports a
// finished load.
void DevToolsChannel::rendererGone(QWebEnginePage *page)
{
    Session *session = sessionFor(page);
    session->rendererGone = true;
    session->sessionId.clear();
    dropChildren(*session);
    session->attaching = false;
    ++session->attachRound;
    // Its commands in flight will not be answered: they go again once the page has loaded.
    QList<qint64> ids;
    // The ids are gathered first because taking entries out of m_pending while iterating over it
    // would invalidate the iterator.
    for (auto p = m_pending.begin(); p != m_pending.end(); ++p)
        if (p->forPage && p->page == page) ids.append(p.key());
    for (qint64 id : std::as_const(ids)) {
        Pending p = m_pending.take(id);
        p.timer->deleteLater();
        if (p.command.retried || p.command.child) {
            p.command.done(DevToolsReply::error(ErrorPageGone, QStringLiteral("The page's renderer ended")));
            continue;
        }
        p.command.retried = true;
        session->waiting.append(p.command);
    }
}

void DevToolsChannel::pageLoaded(QWebEnginePage *page)
{
    Session *session = sessionFor(page);
    // Ordinary loads end here, as the flag is set only after a renderer has ended. The result of
    // the load is not looked at, so a failed load also ends the wait.
    if (!std::exchange(session->rendererGone, false)) return;
    if (m_transport->isReady() && wantsSession(*session) && !session->attaching) attach(*session);
}

// Gives the command a new id and files it until its answer. An empty session id addresses the
// browser's own session, and a null page marks a command that belongs to no page.
void DevToolsChannel::send(const QString &sessionId, Command command, QWebEnginePage *page)
{
    const qint64 id = m_nextId++;
    Pending pending;
    pending.page = page;
    // The page pointer is null both for a command without a page and for one whose page has since
    // been destroyed; this flag tells the two apart.
    pending.forPage = page != nullptr;
    pending.sessionId = sessionId;
    pending.timer = new QTimer(this);
    pending.timer->setSingleShot(true);
    connect(pending.timer, &QTimer::timeout, this, [this, id] {
        const auto it = m_pending.find(id);
        if (it == m_pending.end()) return;
        const Pending p = *it;
        // Taken out before done runs, so a reply that comes after the timeout finds no entry and
        // the command is not answered twice.
        m_pending.erase(it);
        // The timer is still emitting its signal here, so it is deleted later rather than on the
        // spot.
        p.timer->deleteLater();
        p.command.done(
            DevToolsReply::error(ErrorTimeout, QStringLiteral("No reply to %1 in time").arg(p.command.method)));
    });
    // The clock starts at sending. A command with 5000 ms that waited 3000 ms for its session
    // still has the full 5000 ms, and a repeated command gets its full time again.
    pending.timer->start(command.timeoutMs);
    QJsonObject message{{QStringLiteral("id"), id},
                        {QStringLiteral("method"), command.method},
                        {QStringLiteral("params"), command.params}};
    if (!sessionId.isEmpty()) message.insert(QStringLiteral("sessionId"), sessionId);
    pending.command = std::move(command);
    // Filed before the message goes out, so that the reply finds its entry however soon it comes.
    m_pending.insert(id, pending);
    m_transport->send(message);
}

void DevToolsChannel::attach(Session &session)
{
    if (!session.page) return;
    session.attaching = true;
    // Numbers the attempt so that a late answer can be recognised. If attempt 3 is running when
    // the renderer ends, the counter goes to 4 and the next attach makes it 5; the answer still
    // carrying 3 then matches nothing and is ignored.
    const quint64 round = ++session.attachRound;
    m_attacher->attach(session.page, [this, page = session.page, round](const QString &sessionId) {
        if (!page) return;
        const auto it = m_sessions.find(page.data());
        if (it != m_sessions.end() && it->attachRound == round) attached(page, sessionId);
    });
}

// Ends an attach. An empty session id means that it failed: the waiting commands are answered with
// an error and no new attempt starts here, but a later command for the page begins one.
void DevToolsChannel::attached(QWebEnginePage *page, const QString &sessionId)
{
    Session *session = sessionFor(page);
    session->attaching = false;
    if (sessionId.isEmpty()) {
        const QList<Command> waiting = std::exchange(session->waiting, {});
        for (const Command &c : waiting)
            c.done(DevToolsReply::error(ErrorChannelFailed, QStringLiteral("The page could not be reached")));
        return;
    }
    session->sessionId = sessionId;
    // The remembered domains go first, so that the waiting commands reach a session in the state
    // their callers set up. These replies are ignored, since no caller waits for them.
    for (const auto &[enable, params] : session->enabledDomains)
        if (replays(enable)) send(sessionId, {enable, params, [](const DevToolsReply &) {}, InternalTimeoutMs}, page);
    // An enable asked for before the attach finished is in both lists. It is sent a second time
    // here, and this second reply is the one its caller receives.
    const QList<Command> waiting = std::exchange(session->waiting, {});
    for (const Command &c : waiting) {
        // Asked for before the domain was held back.
        if (!replays(c.method))
            m_heldBack.append({page, c});
        else
            send(sessionId, c, page);
    }
}

bool DevToolsChannel::isNetworkEnable(const QString &method)
{
    return method == QLatin1String("Network.enable");
}

// Tells whether a command may go to a session now: anything may, except Network.enable while the
// domain is not allowed.
bool DevToolsChannel::replays(const QString &enable) const
{
    return m_networkAllowed || !isNetworkEnable(enable);
}

// Switches the network domain for all pages while keeping what was asked for. Setting the value it
// already has does nothing.
void DevToolsChannel::setNetworkDomainAllowed(bool allowed)
{
    if (m_networkAllowed == allowed) return;
    m_networkAllowed = allowed;
    const auto asked = [](const Session &session) {
        return std::any_of(session.enabledDomains.cbegin(), session.enabledDomains.cend(),
                           [](const std::pair<QString, QJsonObject> &d) { return isNetworkEnable(d.first); });
    };
    if (!allowed) {
        // The sessions that have it turn it off; it stays asked for, for when it is allowed again.
        if (!m_transport->isReady()) return;
        // Sent directly rather than through execute(), which would remove Network.enable from the
        // remembered domains and leave nothing to restore later.
        for (const Session &session : std::as_const(m_sessions))
            if (!session.sessionId.isEmpty() && asked(session))
                send(session.sessionId,
                     {QStringLiteral("Network.disable"), {}, [](const DevToolsReply &) {}, InternalTimeoutMs},
                     session.page);
        return;
    }
    // Pages whose held command is sent below; the last loop skips them, as that command already
    // turns the domain on.
    QSet<const QWebEnginePage *> waiting;
    const QList<std::pair<QPointer<QWebEnginePage>, Command>> held = std::exchange(m_heldBack, {});
    // Holding a command back did not start the transport, so this may be its first use.
    if (!held.isEmpty()) m_transport->start();
    for (const auto &[page, command] : held) {
        if (!page) {
            command.done(DevToolsReply::error(ErrorPageGone, QStringLiteral("The page is gone")));
            continue;
        }
        // The caller's reply comes with the command, sent now.
        waiting.insert(page);
        queue(page, command);
    }
    // Without a transport there are no sessions to tell; attached() replays the domain when they
    // are made.
    if (!m_transport->isReady()) return;
    for (const Session &session : std::as_const(m_sessions)) {
        if (session.sessionId.isEmpty() || waiting.contains(session.page) || !asked(session)) continue;
        for (const auto &[enable, params] : session.enabledDomains)
            if (isNetworkEnable(enable))
                send(session.sessionId, {enable, params, [](const DevToolsReply &) {}, InternalTimeoutMs},
                     session.page);
    }
}

void DevToolsChannel::onMessage(const QJsonObject &message)
{
    // In the protocol an id marks the reply to a command, and a message without one is an event.
    // JSON numbers arrive as doubles, which hold whole numbers exactly up to 2^53, far more than a
    // running counter reaches.
    if (message.contains(QStringLiteral("id")))
        onReply(qint64(message.value(QStringLiteral("id")).toDouble()), message);
    else
        onEvent(message);
}

// Settles one command: with its result, with the browser's error, or, if its session turns out to
// be gone, by sending it again. A reply for a page destroyed meanwhile becomes a page-gone error
// even when the browser reported success.
void DevToolsChannel::onReply(qint64 id, const QJsonObject &message)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end()) return; // timed out already
    Pending p = *it;
    m_pending.erase(it);
    p.timer->stop();
    p.timer->deleteLater();
    if (!message.contains(QStringLiteral("error"))) {
        DevToolsReply reply;
        reply.ok = true;
        reply.result = message.value(QStringLiteral("result")).toObject();
        if (p.forPage && !p.page) reply = DevToolsReply::error(ErrorPageGone, QStringLiteral("The page is gone"));
        p.command.done(reply);
        return;
    }
    const QJsonObject error = message.value(QStringLiteral("error")).toObject();
    const int code = error.value(QStringLiteral("code")).toInt();
    // Separates a dead session from parameters that are really wrong. For a command sent in
    // session "A", the error with sessionId "A" is the command's own and goes to the caller; the
    // same code without that id means the session was not there.
    const bool sessionGone = code == ErrorInvalidParams && !p.sessionId.isEmpty() &&
                             message.value(QStringLiteral("sessionId")).toString() != p.sessionId;
    if (p.forPage && p.page && !p.command.retried && !p.command.child && sessionGone) {
        // The command goes again, once, through a new session.
        Session *session = sessionFor(p.page);
        // Several commands may fail for the same old session. The first clears it and starts an
        // attach; by the time of the next the id may already be a new one, which must stay.
        if (session->sessionId == p.sessionId) session->sessionId.clear();
        p.command.retried = true;
        queue(p.page, p.command);
        return;
    }
    DevToolsReply reply = DevToolsReply::error(code, error.value(QStringLiteral("message")).toString());
    if (p.forPage && !p.page) reply = DevToolsReply::error(ErrorPageGone, QStringLiteral("The page is gone"));
    p.command.done(reply);
}

// Events without a session id come from the browser itself, and of those only a detach matters
// here. The others are matched to a page, their child sessions are recorded, and the page's
// subscribers are called directly, not through the event queue.
void DevToolsChannel::onEvent(const QJsonObject &message)
{
    const QString method = message.value(QStringLiteral("method")).toString();
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    const QString sessionId = message.value(QStringLiteral("sessionId")).toString();
    if (sessionId.isEmpty()) {
        if (method == QLatin1String("Target.detachedFromTarget")) {
            // The page's session ended (its renderer went, or it closed): it attaches anew when needed.
            if (Session *s = sessionById(params.value(QStringLiteral("sessionId")).toString())) {
                s->sessionId.clear();
                dropChildren(*s);
                // A running attach will bring a session anyway, and a page without a renderer has
                // to load first.
                if (!s->attaching && !s->rendererGone &&
                    (!s->waiting.isEmpty() || m_subscribers.contains(s->page.data())))
                    attach(*s);
            }
        }
        return;
    }
    // The page's own session is tried first, then the children. An event that fits neither, such
    // as one from a session already dropped, is discarded.
    Session *session = sessionById(sessionId);
    const bool child = !session;
    if (child) session = ownerOfChild(sessionId);
    if (!session || !session->page) return;
    // The sessions that the page's session (or one of its own) attached to itself belong to the page.
    if (method == QLatin1String("Target.attachedToTarget"))
        session->children.insert(params.value(QStringLiteral("sessionId")).toString());
    else if (method == QLatin1String("Target.detachedFromTarget"))
        session->children.remove(params.value(QStringLiteral("sessionId")).toString());
    auto subs = m_subscribers.find(session->page.data());
    if (subs == m_subscribers.end()) return;
    // Subscribers whose context has gone are cleared out here, at the page's next event.
    subs->removeIf([](const Subscriber &s) { return s.context.isNull(); });
    // Handlers run on a copy, because one of them may subscribe again and change the list during
    // the loop. The context is checked again before each call, since an earlier handler may have
    // destroyed it.
    const QList<Subscriber> current = *subs;
    for (const Subscriber &s : current)
        if (s.context && (!child || s.wants.childSessions) &&
            (s.wants.methods.isEmpty() || s.wants.methods.contains(method)))
            s.handler(sessionId, method, params);
}

// Answers the commands already sent, those waiting for the transport and those waiting for a
// page's session. Each list is emptied before its commands are answered, so that whatever a done
// sets off does not touch the list being walked.
void DevToolsChannel::failAll(int code, const QString &text)
{
    const auto pending = std::exchange(m_pending, {});
    for (const Pending &p : pending) {
        p.timer->deleteLater();
        p.command.done(DevToolsReply::error(code, text));
    }
    const QList<Command> root = std::exchange(m_rootWaiting, {});
    for (const Command &c : root)
        c.done(DevToolsReply::error(code, text));
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        const QList<Command> waiting = std::exchange(it->waiting, {});
        for (const Command &c : waiting)
            c.done(DevToolsReply::error(code, text));
    }
}

void DevToolsChannel::pageDestroyed(QObject *object)
{
    // The object is past its QWebEnginePage destructor by now, so the pointer serves as a key and
    // must not be used to call the page.
    const auto *page = static_cast<const QWebEnginePage *>(object);
    const auto it = m_sessions.find(page);
    if (it == m_sessions.end()) return;
    // Copied because the record is erased next, while its session id and waiting commands are
    // still needed.
    const Session session = *it;
    m_sessions.erase(it);
    m_subscribers.remove(page);
    updateEventFilter();
    // The page can no longer be addressed, so the detach goes to the browser's own session. It
    // carries no page, which keeps it out of the sweep of m_pending below.
    if (!session.sessionId.isEmpty())
        send(QString(),
             {QStringLiteral("Target.detachFromTarget"),
              {{QStringLiteral("sessionId"), session.sessionId}},
              [](const DevToolsReply &) {},
              InternalTimeoutMs},
             nullptr);
    for (const Command &c : session.waiting)
        c.done(DevToolsReply::error(ErrorPageGone, QStringLiteral("The page is gone")));
    // Commands already sent to it answer now.
    QList<Pending> gone;
    // The page pointers became null with the page, so a page command with a null pointer is one of
    // its own. They are collected first and answered after the loop, so that no done runs while
    // m_pending is being iterated.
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
        p.command.done(DevToolsReply::error(ErrorPageGone, QStringLiteral("The page is gone")));
    }
}

} // namespace browser
