#pragma once

#include "browser/DevToolsReply.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;
class QWebEnginePage;
class QWebEngineProfile;

namespace browser {

class DevToolsPageAttacher;
class DevToolsTransport;

// Sends DevTools-protocol commands to the program's own pages and delivers their events. Each page
// gets a flattened session of its own, so a visible DevTools panel on a page never takes the channel
// away and a page's `debugger;` statement never pauses it.
class DevToolsChannel : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const DevToolsReply &)>;
    using EventHandler = std::function<void(const QString &method, const QJsonObject &params)>;
    // sessionId: the session the event came from (the page's own, or one its session attached to itself).
    using SessionEventHandler =
        std::function<void(const QString &sessionId, const QString &method, const QJsonObject &params)>;

    // What a subscriber wants of a page's events.
    struct Subscription {
        QStringList methods; // empty: every event
        // Paths such as "request.headers" of the parameters read; empty: all of them.
        QStringList params;
        // Only events whose message holds each of these texts (a cheap test made before they leave the
        // engine's side); empty: all.
        QStringList mustContain;
        // Delivered at once rather than with the next batch (up to 100 ms later), in order with the others.
        bool immediate = false;
        // Also the events of the sessions that the page's session attached to itself
        // ("Target.setAutoAttach": its frames in other processes, its workers).
        bool childSessions = false;
    };

    // Errors of the channel itself (the protocol's own are negative too, e.g. -32601).
    static constexpr int ErrorTimeout = -32090;
    static constexpr int ErrorPageGone = -32091;
    static constexpr int ErrorChannelFailed = -32092;

    explicit DevToolsChannel(QWebEngineProfile *profile, QObject *parent = nullptr);
    ~DevToolsChannel() override;

    // Runs method on page (null: on the browser itself) and calls callback once with the reply,
    // always from the event loop, never from inside this call, and never once context is gone.
    // Commands sent before the channel or the page's session is ready wait for it.
    void execute(QWebEnginePage *page, const QString &method, const QJsonObject &params, QObject *context,
                 Callback callback, int timeoutMs = 15000);
    // Runs method in a session that the caller opened itself with Target.attachToTarget (flatten), such as
    // a service worker's, which no page of the program stands for; the caller detaches it again.
    void executeInSession(const QString &sessionId, const QString &method, const QJsonObject &params, QObject *context,
                          Callback callback, int timeoutMs = 15000);

    // Protocol events of page (Network.*, Page.*, ...) for as long as context lives. The domains must
    // be enabled with execute (e.g. "Network.enable"); they stay enabled, with their parameters, across
    // re-attaching. With methods given, only those events are wanted: events that no subscriber wants
    // are dropped before they leave the engine's side, so a busy page costs the program little. With params
    // given (paths such as "request.headers"), the handler reads only those parameters of the events: the
    // others are dropped on the engine's side too, unless another subscriber of the same event wants them.
    void subscribe(QWebEnginePage *page, QObject *context, EventHandler handler, const QStringList &methods = {},
                   const QStringList &params = {});
    void subscribe(QWebEnginePage *page, QObject *context, SessionEventHandler handler,
                   const Subscription &subscription);

    // Runs method in a session that page's session attached to itself (sessionId as its events gave it).
    // The reply comes as for execute; an error once that session is gone. "Target.setAutoAttach" sent
    // to the page itself (execute) is sent again whenever the page's session is made anew, as the
    // domains that were enabled are.
    void executeInChildSession(QWebEnginePage *page, const QString &sessionId, const QString &method,
                               const QJsonObject &params, QObject *context, Callback callback, int timeoutMs = 15000);

    // Whether the pages' Network domain may be on (it is by default). Held back, "Network.enable" is remembered but
    // not sent, and waits with its reply; a domain already on is turned off. Allowed again, what was asked for
    // is sent. The domain costs the engine work for every request of a page, as a polling page makes many.
    void setNetworkDomainAllowed(bool allowed);
    bool isNetworkDomainAllowed() const { return m_networkAllowed; }

    bool isReady() const;
    // The channel's own pages could not be made, or not be brought back: nothing more is answered.
    bool hasFailed() const;

Q_SIGNALS:
    // The channel's own pages cannot be brought back in this process.
    void unrecoverable();

private:
    using Internal = std::function<void(const DevToolsReply &)>;
    struct Command {
        QString method;
        QJsonObject params;
        Internal done;
        int timeoutMs = 0;
        bool retried = false;
        bool internal = false; // a step of attaching, not a caller's command
        bool child = false;    // for a session the page's session attached to itself
    };
    struct Pending {
        Command command;
        QPointer<QWebEnginePage> page;
        bool forPage = false;
        QString sessionId;
        QTimer *timer = nullptr;
    };
    struct Session {
        QPointer<QWebEnginePage> page;
        QString sessionId;
        bool attaching = false;
        quint64 attachRound = 0;   // an attach of an earlier round reports to nobody
        bool rendererGone = false; // until the page loads again it cannot be attached
        QList<Command> waiting;
        // "Network.enable", "Target.setAutoAttach", ... replayed after re-attaching
        QList<std::pair<QString, QJsonObject>> enabledDomains;
        QSet<QString> children; // sessions that this one attached to itself
    };
    struct Subscriber {
        QPointer<QObject> context;
        SessionEventHandler handler;
        Subscription wants;
    };

    void transportReady();
    void transportLost();
    void rendererGone(QWebEnginePage *page);
    void pageLoaded(QWebEnginePage *page);
    bool wantsSession(const Session &session) const;
    void onMessage(const QJsonObject &message);
    void onReply(qint64 id, const QJsonObject &message);
    void onEvent(const QJsonObject &message);
    void send(const QString &sessionId, Command command, QWebEnginePage *page);
    void queue(QWebEnginePage *page, Command command);
    void attach(Session &session);
    void attached(QWebEnginePage *page, const QString &sessionId);
    void failAll(int code, const QString &message);
    void pageDestroyed(QObject *page);
    Session *sessionFor(const QWebEnginePage *page);
    Session *sessionById(const QString &sessionId);
    // The page's session of a session it attached to itself; null for none.
    Session *ownerOfChild(const QString &sessionId);
    void dropChildren(Session &session);
    Internal deliverTo(QObject *context, Callback callback);
    void updateEventFilter();

    static bool isNetworkEnable(const QString &method);
    // What the session's domains are when it is attached anew.
    bool replays(const QString &enable) const;

    DevToolsTransport *m_transport;
    bool m_networkAllowed = true;
    // Commands that enable the Network domain while it is held back, with their pages.
    QList<std::pair<QPointer<QWebEnginePage>, Command>> m_heldBack;
    DevToolsPageAttacher *m_attacher;
    QList<Command> m_rootWaiting;
    qint64 m_nextId = 1000000000;
    QHash<qint64, Pending> m_pending;
    QHash<const QWebEnginePage *, Session> m_sessions;
    QHash<const QWebEnginePage *, QList<Subscriber>> m_subscribers;
};

} // namespace browser
