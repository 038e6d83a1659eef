#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class TAsNotify;

namespace platform {
class ISoundPlayer;
}

// What the notice bridge needs of the main window.
class INotifyHost {
public:
    virtual ~INotifyHost() = default;
    // The window's browsers are closing, or the user chose to quit.
    virtual bool NotifyHostClosing() const = 0;
    virtual QString NotifyHostCaption() const = 0;
    // Address of the main page's visible entry; empty when there is none.
    virtual QUrl NotifyHostPageUrl() const = 0;
    virtual void DskShowProgram() = 0;
};

// Turns the notices that pages write to their console into pop-ups and the notification sound, and
// brings the main window forward when a pop-up is clicked.
class TNotifyBridge : public QObject {
    Q_OBJECT
public:
    TNotifyBridge(INotifyHost *host, TAsNotify *asNotify, QObject *parent = nullptr);
    ~TNotifyBridge() override;

    // A console message of any page of the main browser component.
    void Chromium1ConsoleMessage(const QString &message);

    void DskNotify(const QString &ATitle, const QString &AMessage, const QString &AId, int ATime);
    void DskSoundPlay();
    void AsNotify1AsNotifyClick(QObject *Sender, const QString &ClickID);

    // The caption of the window in front of the user; replaceable so tests can set the desktop's answer.
    void setActiveCaptionSource(std::function<QString()> source) { m_activeCaption = std::move(source); }
    void setSoundPlayer(std::unique_ptr<platform::ISoundPlayer> player);
    QString SoundFile() const;

private:
    bool LiveSupportPageInFront() const;

    INotifyHost *m_host;
    TAsNotify *m_asNotify;
    std::function<QString()> m_activeCaption;
    std::unique_ptr<platform::ISoundPlayer> m_sound;
};
