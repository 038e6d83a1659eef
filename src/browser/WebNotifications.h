#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <map>
#include <memory>

class QWebEngineNotification;
class QWebEngineProfile;

namespace browser {

// The pages' web notifications (`new Notification(...)`), taken from the engine and handed on as plain
// values; a key names each one for its click and its close.
//
// The engine's notification object carries no "silent", and the engine shows a notification that its
// page closed before it was shown. A page script puts traps in front of the page's Notification
// constructor and its close() that hand the page's arguments on untouched and write a mark to the
// console (a silent notification, a close), which the page's console handler gives to takeConsoleMark
// before the engine presents the notification.
class WebNotifications : public QObject {
    Q_OBJECT
public:
    // The notifications kept for clicks; an older one can no longer be clicked through.
    static constexpr int MaxKept = 100;

    explicit WebNotifications(QWebEngineProfile *profile, QObject *parent = nullptr);
    ~WebNotifications() override;

    // Fires the notification's click event in its page; false when it is gone.
    bool click(quint64 key);
    // The user closed it: the page gets its close event and the notification is gone; false when it is
    // gone already.
    bool close(quint64 key);
    int keptCount() const { return int(m_kept.size()); }

    // Takes a console message of a page of profile when it is the silent mark; true then (the message is
    // the program's, not the page's).
    static bool takeConsoleMark(QWebEngineProfile *profile, const QString &message);

Q_SIGNALS:
    // A notification to show; one with the tag of an earlier one of its origin replaces that one.
    void shown(quint64 key, const QString &title, const QString &body, const QString &tag, bool silent);
    // The page closed it.
    void closed(quint64 key);

private:
    struct Mark {
        QUrl origin;
        QString title;
        QString body;
        QString tag;
        QDeadlineTimer expiry;
        bool matches(const QWebEngineNotification &notification) const;
    };

    void present(std::unique_ptr<QWebEngineNotification> notification);
    bool presented(const Mark &mark) const;
    static void note(QList<Mark> &marks, const Mark &mark);
    static bool take(QList<Mark> &marks, const QWebEngineNotification &notification);
    void drop(quint64 key);

    QPointer<QWebEngineProfile> m_profile;
    quint64 m_nextKey = 1;
    std::map<quint64, std::unique_ptr<QWebEngineNotification>> m_kept;
    QList<Mark> m_silent;
    QList<Mark> m_closing; // closed by the page before the engine presented them
};

} // namespace browser
