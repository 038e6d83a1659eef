#pragma once

#include "browser/RecoverySchedule.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class QWebEnginePage;
class QWebEngineProfile;

namespace browser {

// Carries DevTools-protocol messages to and from the engine, in process: no port and no socket. A
// hidden DevTools page, whose inspector scripts are blocked (only the embedder's bridge runs), is
// attached to a page of its own that never loads a document (it needs no more than the initial empty
// one); its messages come back over a web channel.
class DevToolsTransport : public QObject {
    Q_OBJECT
public:
    explicit DevToolsTransport(QWebEngineProfile *profile, QObject *parent = nullptr);
    ~DevToolsTransport() override;

    // Makes its pages and starts the DevTools page; until the first call nothing runs in the engine
    // for it (no page, no renderer). Later calls do nothing.
    void start();
    bool isStarted() const { return m_state != State::Idle; }

    bool isReady() const { return m_state == State::Ready; }
    bool hasFailed() const { return m_state == State::Failed; }

    // Only once ready.
    void send(const QJsonObject &message);
    // What passes of one event: the parameters to keep as paths ("request.headers"; none: all of them),
    // texts that the message must hold to pass at all (none: every one passes), and whether it passes at
    // once instead of with the next batch (events come in batches of up to 100 ms otherwise).
    struct EventFilter {
        QStringList params;
        QStringList mustContain;
        bool immediate = false;
        bool operator==(const EventFilter &) const = default;
    };
    // The events to pass on. Replies and the browser's Target events always pass, whole and at once.
    using WantedEvents = QHash<QString, EventFilter>;
    // passOthers: the events not in the map pass too, whole.
    void setWantedEvents(const WantedEvents &events, bool passOthers);

Q_SIGNALS:
    void ready();
    void failed();
    // The channel's pages lost their renderer: nothing sent is answered any more; they are made anew
    // after a pause (ready follows again).
    void lost();
    // Their renderers could not be started again: the channel has failed for good.
    void gaveUp();
    void messageReceived(const QJsonObject &message);

private:
    enum class State { Idle, Starting, Ready, Restarting, Failed };

    void frontendLoaded(bool ok);
    void rendererGone();
    void dropPages();
    void fail();
    void sendWantedEvents();

    std::unique_ptr<QWebEnginePage> m_target;
    std::unique_ptr<QWebEnginePage> m_frontend;
    QWebEngineProfile *m_profile;
    State m_state = State::Idle;
    WantedEvents m_wantedEvents;
    bool m_passOthers = true;
    RecoverySchedule m_recovery;
};

} // namespace browser
