#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace notify {
class NotificationManager;
}

namespace platform {
class ISoundPlayer;
}

namespace notify {

// What the notice bridge needs of the main window.
class NoticeHost {
public:
    virtual ~NoticeHost() = default;
    // The window's browsers are closing, or the user chose to quit.
    virtual bool hostClosing() const = 0;
    virtual QString hostCaption() const = 0;
    // Address of the main page's visible entry; empty when there is none.
    virtual QUrl hostPageUrl() const = 0;
    virtual void showProgram() = 0;
};

// Turns the notices that pages write to their console into pop-ups and the notification sound, and
// brings the main window forward when a pop-up is clicked.
class NoticeBridge : public QObject {
    Q_OBJECT
public:
    NoticeBridge(NoticeHost *host, NotificationManager *asNotify, QObject *parent = nullptr);
    ~NoticeBridge() override;

    // A console message of any page of the main browser component.
    void onConsoleMessage(const QString &message);

    void notify(const QString &title, const QString &message, const QString &id, int displayMs);
    void playSound();
    void onPopupClicked(QObject *sender, const QString &clickId);

    // The caption of the window in front of the user; replaceable so tests can set the desktop's answer.
    void setActiveCaptionSource(std::function<QString()> source) { m_activeCaption = std::move(source); }
    void setSoundPlayer(std::unique_ptr<platform::ISoundPlayer> player);
    QString soundFile() const;

private:
    bool liveSupportPageInFront() const;

    NoticeHost *m_host;
    NotificationManager *m_notifications;
    std::function<QString()> m_activeCaption;
    std::unique_ptr<platform::ISoundPlayer> m_sound;
};

} // namespace notify
