#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>

class QWebEngineNotification;
class QWebEngineProfile;

namespace browser {

// The pages' web notifications (`new Notification(...)`), taken from the engine and handed on as plain
// values; a key names each one for its click and its close.
class WebNotifications : public QObject {
    Q_OBJECT
public:
    // The notifications kept for clicks; an older one can no longer be clicked through.
    static constexpr int MaxKept = 100;

    explicit WebNotifications(QWebEngineProfile *profile, QObject *parent = nullptr);
    ~WebNotifications() override;

    // Fires the notification's click event in its page; false when it is gone.
    bool click(quint64 key);
    int keptCount() const { return int(m_kept.size()); }

Q_SIGNALS:
    void shown(quint64 key, const QString &title, const QString &body, const QString &tag, bool silent);
    // The page closed it (or the engine replaced it).
    void closed(quint64 key);

private:
    void present(std::unique_ptr<QWebEngineNotification> notification);

    QPointer<QWebEngineProfile> m_profile;
    quint64 m_nextKey = 1;
    std::map<quint64, std::unique_ptr<QWebEngineNotification>> m_kept;
};

} // namespace browser
