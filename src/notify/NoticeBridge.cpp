#include "notify/NoticeBridge.h"

#include "notify/NotificationManager.h"
#include "notify/NoticeProtocol.h"
#include "platform/ActiveWindow.h"
#include "settings/ProgramFiles.h"
#include "platform/SoundPlayer.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace notify {

NoticeBridge::NoticeBridge(NoticeHost *host, NotificationManager *asNotify, QObject *parent)
    : QObject(parent), m_host(host), m_notifications(asNotify), m_activeCaption(&platform::activeWindowCaption),
      m_sound(platform::createSoundPlayer())
{
    connect(m_notifications, &NotificationManager::popupClicked, this, &NoticeBridge::onPopupClicked);
}

NoticeBridge::~NoticeBridge() = default;

void NoticeBridge::setSoundPlayer(std::unique_ptr<platform::ISoundPlayer> player)
{
    m_sound = std::move(player);
}

void NoticeBridge::onConsoleMessage(const QString &message)
{
    if (m_host->hostClosing()) return;
    if (!hasNoticeKeys(message)) return;
    const std::optional<nlohmann::json> payload = parseNoticePayload(message);
    if (!payload) return;
    if (liveSupportPageInFront()) return;
    const NoticeContent notice = composeNotice(*payload);
    notify(notice.title, notice.text, notice.id, notice.displayMs);
    // A duplicate that showed no pop-up still sounds.
    if (notice.sound) playSound();
}

bool NoticeBridge::liveSupportPageInFront() const
{
    // Any failure here lets the notice through.
    try {
        const QUrl url = m_host->hostPageUrl();
        if (url.isEmpty() || !url.toString().contains(QLatin1String("/operator/live"))) return false;
        const QString caption = m_activeCaption ? m_activeCaption().trimmed() : QString();
        return caption == m_host->hostCaption();
    } catch (...) {
        return false;
    }
}

void NoticeBridge::notify(const QString &title, const QString &message, const QString &id, int displayMs)
{
    if (!m_notifications->findPopup(id)) m_notifications->notify(title, message, id, displayMs, 0, 0, false, QString());
}

QString NoticeBridge::soundFile() const
{
    return settings::ProgramFiles::current().soundFile();
}

void NoticeBridge::playSound()
{
    const QString path = soundFile();
    if (m_sound && QFileInfo(path).isFile()) m_sound->playAsync(QUrl::fromLocalFile(path));
}

void NoticeBridge::onPopupClicked(QObject *, const QString &)
{
    m_host->showProgram();
}

} // namespace notify
