#pragma once

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace browser {

class DevToolsChannel;

// The persistent notifications of an origin's service workers, reached inside the workers themselves
// through the program's DevTools channel. Qt WebEngine 6.4's notification object carries none of the
// options a worker gave (requireInteraction, silent, actions), and its click carries no action; the worker's
// own registration.getNotifications() has the options, and its notificationclick listeners are where an
// action has to arrive.
class ServiceWorkerNotifications : public QObject {
    Q_OBJECT
public:
    struct Action {
        QString action;
        QString title;
    };
    struct Options {
        bool silent = false;
        bool requireInteraction = false;
        QList<Action> actions;
    };
    // A shown notification as the engine names it.
    struct Identity {
        QUrl origin;
        QString title;
        QString body;
        QString tag;
    };

    explicit ServiceWorkerNotifications(DevToolsChannel *channel, QObject *parent = nullptr);

    // The options of the notification shown by a worker of its origin; nothing when none shows it (a page's
    // notification) or no worker answers.
    void readOptions(const Identity &notification, std::function<void(std::optional<Options>)> done);
    // Makes the engine's next click on the notification reach the worker's notificationclick with action as
    // the event's action; false when no worker of its origin shows it.
    void prepareAction(const Identity &notification, const QString &action, std::function<void(bool)> done);

    static QUrl originOf(const QUrl &url);

private:
    using Done = std::function<void(const QJsonValue &)>;
    // Runs function (JavaScript: an async function of title, body, tag and extra) in each service worker
    // of the origin until one gives something other than null; null when none does.
    void evaluate(const Identity &notification, const QString &function, const QJsonValue &extra, Done done);
    void tryWorkers(QStringList targetIds, const QString &expression, Done done);

    QPointer<DevToolsChannel> m_channel;
};

} // namespace browser
