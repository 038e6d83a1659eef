/*
 * Sorts the console messages of web pages and turns those that carry a notice into a pop-up and a
 * sound. A message goes no further when the host is closing, when it lacks the notice keys or does
 * not parse, or when the live support page is in front. A click on a pop-up comes back through a
 * signal and brings the program forward.
 */
#include "notify/NotifyBridge.h"

#include "notify/AsNotify.h"
#include "notify/NoticeProtocol.h"
#include "platform/ActiveWindow.h"
#include "platform/SoundPlayer.h"

#include <QCoreApplication>
#include <QFileInfo>

TNotifyBridge::TNotifyBridge(INotifyHost *host, TAsNotify *asNotify, QObject *parent)
    : QObject(parent), m_host(host), m_asNotify(asNotify), m_activeCaption(&platform::activeWindowCaption),
      m_sound(platform::createSoundPlayer())
{
    // The pop-ups' owner relays their clicks, so one connection serves each pop-up it shows.
    connect(m_asNotify, &TAsNotify::OnAsNotifyClick, this, &TNotifyBridge::AsNotify1AsNotifyClick);
}

TNotifyBridge::~TNotifyBridge() = default;

void TNotifyBridge::setSoundPlayer(std::unique_ptr<platform::ISoundPlayer> player)
{
    m_sound = std::move(player);
}

void TNotifyBridge::Chromium1ConsoleMessage(const QString &message)
{
    if (m_host->NotifyHostClosing()) return;
    // The key test comes before the JSON parser, so ordinary console output is turned away without
    // being parsed.
    if (!HasNoticeKeys(message)) return;
    const std::optional<nlohmann::json> payload = ParseNoticePayload(message);
    if (!payload) return;
    if (LiveSupportPageInFront()) return;
    const TNoticeContent notice = ComposeNotice(*payload);
    DskNotify(notice.Title, notice.Text, notice.Id, notice.Time);
    // A duplicate that showed no pop-up still sounds.
    if (notice.Sound) DskSoundPlay();
}

bool TNotifyBridge::LiveSupportPageInFront() const
{
    // Any failure here lets the notice through.
    try {
        const QUrl url = m_host->NotifyHostPageUrl();
        if (url.isEmpty() || !url.toString().contains(QLatin1String("/operator/live"))) return false;
        // Without a caption source the caption is empty, which matches only a host whose own
        // caption is empty.
        const QString caption = m_activeCaption ? m_activeCaption().trimmed() : QString();
        return caption == m_host->NotifyHostCaption();
    } catch (...) {
        return false;
    }
}

void TNotifyBridge::DskNotify(const QString &ATitle, const QString &AMessage, const QString &AId, int ATime)
{
    // A notice whose id already has a pop-up is not shown again.
    if (!m_asNotify->FindPopup(AId)) m_asNotify->Notify(ATitle, AMessage, AId, ATime, 0, 0, false, QString());
}

QString TNotifyBridge::SoundFile() const
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/notify.wav");
}

void TNotifyBridge::DskSoundPlay()
{
    const QString path = SoundFile();
    // A null player or an absent file means silence, not an error.
    if (m_sound && QFileInfo(path).isFile()) m_sound->playAsync(QUrl::fromLocalFile(path));
}

void TNotifyBridge::AsNotify1AsNotifyClick(QObject *, const QString &)
{
    m_host->DskShowProgram();
}
