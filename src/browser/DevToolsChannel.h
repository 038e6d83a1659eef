#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QTimer;
class QWebEnginePage;
class QWebEngineProfile;

namespace browser {

// The answer to one DevTools-protocol command: its result, or its error.
struct DevToolsReply {
    bool ok = false;
    QJsonObject result;
    int errorCode = 0;
    QString errorMessage;
};

// Sends DevTools-protocol commands to the program's own pages and delivers their events, in process:
// no port and no socket. A hidden DevTools page, whose inspector scripts are blocked (only the
// embedder's bridge runs), is attached to a blank page of its own and reaches every page through a
// flattened target session, so a visible DevTools panel on a page never takes the channel away and a
// page's `debugger;` statement never pauses it.
class DevToolsChannel : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const DevToolsReply &)>;
    using EventHandler = std::function<void(const QString &method, const QJsonObject &params)>;

    // Errors of the channel itself (the protocol's own are negative too, e.g. -32601).
    static constexpr int ErrorTimeout = -32090;
    static constexpr int ErrorPageGone = -32091;
    static constexpr int ErrorChannelFailed = -32092;

    explicit DevToolsChannel(QWebEngineProfile *profile, QObject *parent = nullptr);
    ~DevToolsChannel() override;

    // Runs method on page and calls callback exactly once with the reply. Commands sent before the
    // channel or the page's session is ready wait for it. A page of null sends to the browser itself.
    void execute(QWebEnginePage *page, const QString &method, const QJsonObject &params, Callback callback,
                 int timeoutMs = 15000);

    // Protocol events of page (Network.*, Page.*, ...) for as long as context lives. The domains must
    // be enabled with execute (e.g. "Network.enable"); they stay enabled across re-attaching.
    void subscribe(QWebEnginePage *page, QObject *context, EventHandler handler);

    bool isReady() const { return m_ready; }

private:
    struct Pending {
        Callback callback;
        QPointer<QWebEnginePage> page;
        bool forPage = false;
        QTimer *timer = nullptr;
        QString method;
        QJsonObject params;
        int timeoutMs = 0;
        bool retried = false;
    };
    struct Queued {
        QString method;
        QJsonObject params;
        Callback callback;
        int timeoutMs;
    };
    struct Session {
        QPointer<QWebEnginePage> page;
        QString sessionId;
        bool attaching = false;
        QList<Queued> waiting;
        QList<QString> enabledDomains; // "Network.enable", ... replayed after re-attaching
        QString token;
        int attachTries = 0;
    };
    struct Subscriber {
        QPointer<QObject> context;
        EventHandler handler;
    };

    void frontendLoaded(bool ok);
    void onRelay(const QByteArray &json);
    void send(const QString &sessionId, const QString &method, const QJsonObject &params, Callback callback,
              int timeoutMs, QWebEnginePage *page);
    void sendRaw(const QByteArray &message);
    void attach(Session &session);
    void tryTargets(QWebEnginePage *page, QStringList targetIds);
    void flush(Session &session);
    void failAll(int code, const QString &message);
    void pageDestroyed(QObject *page);
    Session *sessionFor(const QWebEnginePage *page);
    Session *sessionById(const QString &sessionId);
    static DevToolsReply errorReply(int code, const QString &message);

    QWebEngineProfile *m_profile;
    std::unique_ptr<QWebEnginePage> m_dummy;
    std::unique_ptr<QWebEnginePage> m_frontend;
    bool m_ready = false;
    bool m_failed = false;
    QList<Queued> m_rootWaiting;
    qint64 m_nextId = 1000000000;
    QHash<qint64, Pending> m_pending;
    QHash<const QWebEnginePage *, Session> m_sessions;
    QHash<const QWebEnginePage *, QList<Subscriber>> m_subscribers;
};

} // namespace browser
