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
// The engine's notification object carries no "silent". A page script puts a construct trap in front of
// the page's Notification constructor that hands the page's arguments on untouched and, for a silent
// notification, writes a mark to the console, which the page's console handler gives to noteSilent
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
    static bool takeConsoleMark(QWebEngineProfile *profile, const QString &message, const QString &source);

Q_SIGNALS:
    // A notification to show; one with the tag of an earlier one of its origin replaces that one.
    void shown(quint64 key, const QString &title, const QString &body, const QString &tag, bool silent);
    // The page closed it.
    void closed(quint64 key);

private:
    struct SilentMark {
        QUrl origin;
        QString title;
        QString body;
        QString tag;
        QDeadlineTimer expiry;
    };

    void present(std::unique_ptr<QWebEngineNotification> notification);
    void noteSilent(SilentMark mark);
    bool takeSilent(const QWebEngineNotification &notification);
    void drop(quint64 key);

    QPointer<QWebEngineProfile> m_profile;
    quint64 m_nextKey = 1;
    std::map<quint64, std::unique_ptr<QWebEngineNotification>> m_kept;
    QList<SilentMark> m_silent;
};

} // namespace browser
