#pragma once

#include "browser/ServiceWorkerNotifications.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

class QWebEngineNotification;
class QWebEnginePage;
class QWebEngineProfile;

namespace browser {

class DevToolsChannel;

// A web notification to show, as plain values.
struct ShownWebNotification {
    quint64 key = 0;
    QString title;
    QString body;
    QString tag;
    bool silent = false;
    // It stays until the user opens or closes it.
    bool requireInteraction = false;
    QImage icon;
    // The titles of its actions (a service worker's), in order.
    QStringList actions;
    // The window of the page that showed it; null for a service worker's own notification.
    QPointer<QWidget> window;
};

// The pages' web notifications (`new Notification(...)`, `registration.showNotification(...)`), taken from
// the engine and handed on as plain values; a key names each one for its click and its close.
//
// The engine's notification object carries no "silent", "requireInteraction" or actions, nor the page that
// showed it, and the engine shows a notification that its page closed before it was shown. A page script
// puts traps in front of the page's Notification constructor, its close() and
// ServiceWorkerRegistration.prototype.showNotification that hand the page's arguments on unchanged and write
// a mark to the console, which the page's console handler gives to takeConsoleMark, with the page, before
// the engine presents the notification. A notification that no mark announced was shown by a service worker
// itself: its options are read back in the worker (ServiceWorkerNotifications) before it is handed on.
class WebNotifications : public QObject {
    Q_OBJECT
public:
    // The notifications kept for clicks; an older one can no longer be clicked through.
    static constexpr int MaxKept = 100;

    explicit WebNotifications(QWebEngineProfile *profile, QObject *parent = nullptr);
    ~WebNotifications() override;

    // The channel that reaches service workers: their own notifications' options and action clicks. Without
    // one a worker's notification shows with the defaults and its actions are clicked as the notification.
    void setDevTools(DevToolsChannel *channel);

    // Fires the notification's click event in its page or service worker, with the action of this index
    // (-1: the notification itself); false when it is gone.
    bool click(quint64 key, int action = -1);
    // The user closed it: the page gets its close event and the notification is gone; false when it is
    // gone already.
    bool close(quint64 key);
    int keptCount() const { return int(m_kept.size()); }

    // Takes a console message of page when it is one of the marks; true then (the message is the program's,
    // not the page's).
    static bool takeConsoleMark(QWebEnginePage *page, const QString &message);

Q_SIGNALS:
    // A notification to show; one with the tag of an earlier one of its origin replaces that one.
    void shown(const browser::ShownWebNotification &notification);
    // The page closed it.
    void closed(quint64 key);

private:
    using Options = ServiceWorkerNotifications::Options;
    struct Mark {
        QUrl origin;
        QString title;
        QString body;
        QString tag;
        QDeadlineTimer expiry;
        QPointer<QWebEnginePage> page;
        Options options;
        bool matches(const QWebEngineNotification &notification) const;
    };
    struct Kept {
        std::unique_ptr<QWebEngineNotification> notification;
        QList<ServiceWorkerNotifications::Action> actions;
    };

    void present(std::unique_ptr<QWebEngineNotification> notification);
    void handOn(quint64 key, const Options &options, QWebEnginePage *page);
    bool presented(const Mark &mark) const;
    static void note(QList<Mark> &marks, const Mark &mark);
    static std::optional<Mark> take(QList<Mark> &marks, const QWebEngineNotification &notification);
    static ServiceWorkerNotifications::Identity identity(const QWebEngineNotification &notification);
    void drop(quint64 key);

    QPointer<QWebEngineProfile> m_profile;
    QPointer<ServiceWorkerNotifications> m_workers;
    quint64 m_nextKey = 1;
    std::map<quint64, Kept> m_kept;
    QList<Mark> m_shown;   // what the pages' scripts announced
    QList<Mark> m_closing; // closed by the page before the engine presented them
};

} // namespace browser

Q_DECLARE_METATYPE(browser::ShownWebNotification)
