#include "notify/NoticeBridge.h"

#include "notify/NoticeProtocol.h"
#include "notify/NotificationManager.h"
#include "platform/Desktop.h"
#include "platform/SoundPlayer.h"
#include "settings/ProgramFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

namespace notify {

NoticeBridge::NoticeBridge(NoticeHost *host, NotificationManager *asNotify, QObject *parent)
    : QObject(parent), m_host(host), m_notifications(asNotify), m_sound(asNotify->desktop().createSoundPlayer())
{
    connect(m_notifications, &NotificationManager::popupClicked, this, &NoticeBridge::onPopupClicked);
    connect(m_notifications, &NotificationManager::popupDismissed, this, &NoticeBridge::onPopupDismissed);
    m_soundClock = [steady = std::make_shared<QElapsedTimer>()] {
        if (!steady->isValid()) steady->start();
        return steady->elapsed();
    };
    m_soundTimer.setSingleShot(true);
    connect(&m_soundTimer, &QTimer::timeout, this, &NoticeBridge::playPendingSound);
}

NoticeBridge::~NoticeBridge() = default;

namespace {

// The page's notice as it sent it, with the identifier the program derived; members of a value that is
// no object are not the page's notice and are left out. A notice larger than MaxClickDetail is not kept
// whole (the bridge remembers many): its detail holds the four notice members, title and text cut as
// for the pop-up, and "noticeCut": true.
QString clickDetail(const nlohmann::json &payload, const QString &id)
{
    nlohmann::json detail = payload.is_object() ? payload : nlohmann::json::object();
    detail["noticeId"] = id.toStdString();
    std::string text = detail.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > NoticeBridge::MaxClickDetail) {
        nlohmann::json cut = nlohmann::json::object();
        for (const char *key : {"ntype", "nsound"})
            if (const auto it = payload.find(key); it != payload.end() && !it->is_structured()) cut[key] = *it;
        cut["ntitle"] = cutNotice(readString(payload, "ntitle")).toStdString();
        cut["nmsg"] = cutNotice(readString(payload, "nmsg")).toStdString();
        cut["noticeId"] = id.toStdString();
        cut["noticeCut"] = true;
        text = cut.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return QString::fromStdString(text);
}

} // namespace

void NoticeBridge::onPageNotice(const nlohmann::json &payload, quint64 document)
{
    if (m_host->hostClosing()) return;
    if (liveSupportPageInFront()) return;
    const NoticeContent notice = composeNotice(payload);
    const qint32 kind = readInt(payload, "ntype");
    const bool customer = kind == 2 || kind == 3;
    ShownNotice shown{QDateTime::currentDateTime(),
                      notice.title,
                      notice.text,
                      notice.id,
                      clickDetail(payload, notice.id),
                      document,
                      0};
    shown.ringing = customer && notice.sound;
    show(shown, {.title = notice.title, .text = notice.text, .id = notice.id, .displayMs = notice.displayMs});
    // A duplicate that showed no pop-up still sounds.
    if (notice.sound) noticeSound(customer);
}

void NoticeBridge::onWebNotification(const WebNotice &notification)
{
    if (m_host->hostClosing()) return;
    if (liveSupportPageInFront()) return;
    const QString shownTitle = cutNotice(notification.title), text = cutNotice(trimNotice(notification.body));
    // The tag is the page's own identifier; an untagged notification is one of its own.
    const QString id =
        notification.tag.isEmpty() ? QStringLiteral("(web notification %1)").arg(notification.key) : notification.tag;
    // A notification under the tag of one still shown or waiting replaces it: the pop-up shows the new
    // texts and its click goes to the new notification.
    const bool replaced = !notification.tag.isEmpty() && m_notifications->replaceTexts(id, shownTitle, text);
    ShownNotice shown{QDateTime::currentDateTime(), shownTitle, text, id, QString(), 0, notification.key};
    shown.window = notification.window;
    const Notice notice{.title = shownTitle,
                        .text = text,
                        .id = id,
                        .displayMs = notification.requireInteraction ? -1 : 15000,
                        .icon = notification.icon,
                        .actions = notification.actions.mid(0, Notice::MaxActions)};
    if (replaced || !show(shown, notice)) {
        for (ShownNotice &n : m_shown)
            if (n.id == id && n.webNotification) {
                n.webNotification = notification.key;
                n.window = notification.window;
                if (replaced) {
                    n.title = shownTitle;
                    n.text = text;
                }
            }
    }
    if (!notification.silent) noticeSound(false);
}

void NoticeBridge::onWebNotificationClosed(quint64 key)
{
    for (const ShownNotice &n : std::as_const(m_shown))
        if (n.webNotification == key) m_notifications->withdraw(n.id);
}

void NoticeBridge::onPopupDismissed(const QString &id)
{
    if (const std::optional<ShownNotice> notice = shownNotice(id); notice && notice->webNotification)
        Q_EMIT webNotificationDismissed(notice->webNotification);
}

bool NoticeBridge::show(const ShownNotice &shown, const Notice &notice)
{
    if (m_notifications->findPopup(notice.id)) return false;
    m_notifications->notify(notice);
    remember(shown);
    Q_EMIT noticeShown(shown);
    return true;
}

void NoticeBridge::remember(const ShownNotice &notice)
{
    m_shown.append(notice);
    while (m_shown.size() > MaxRemembered)
        m_shown.removeFirst();
}

std::optional<ShownNotice> NoticeBridge::shownNotice(const QString &id) const
{
    for (qsizetype i = m_shown.size() - 1; i >= 0; --i)
        if (m_shown.at(i).id == id) return m_shown.at(i);
    return std::nullopt;
}

bool NoticeBridge::liveSupportPageInFront() const
{
    const QUrl url = m_host->hostPageUrl();
    if (url.isEmpty() || !url.toString().contains(QLatin1String("/operator/live"))) return false;
    return m_notifications->desktop().activeWindowCaption().trimmed() == m_host->hostCaption();
}

void NoticeBridge::notify(const Notice &notice)
{
    if (m_notifications->findPopup(notice.id)) return;
    Notice own = notice;
    own.neverDropped = true;
    m_notifications->notify(own);
}

QString NoticeBridge::soundFile() const
{
    return settings::ProgramFiles::current().soundFile();
}

void NoticeBridge::playSound(bool customer)
{
    if (m_soundGate && !m_soundGate(customer)) return;
    const QString path = soundFile();
    if (m_sound && QFileInfo(path).isFile()) m_sound->playAsync(QUrl::fromLocalFile(path));
}

void NoticeBridge::noticeSound(bool customer)
{
    const qint64 now = m_soundClock();
    if (!m_lastNoticeSound || now - *m_lastNoticeSound >= MinSoundGapMs) {
        m_soundTimer.stop();
        m_lastNoticeSound = now;
        playSound(customer);
        return;
    }
    // Within the gap the newest notice's sound waits for its end; the ones before it are not heard.
    m_pendingCustomer = customer;
    if (!m_soundTimer.isActive()) m_soundTimer.start(int(MinSoundGapMs - (now - *m_lastNoticeSound)));
}

void NoticeBridge::playPendingSound()
{
    m_lastNoticeSound = m_soundClock();
    playSound(m_pendingCustomer);
}

void NoticeBridge::onPopupClicked(QObject *, const QString &clickId, int action)
{
    const std::optional<ShownNotice> notice = shownNotice(clickId);
    // The window whose page showed the notification comes forward, as its click handler's window.focus()
    // asks; the main window for everything else.
    if (notice && notice->window)
        bringForward(notice->window);
    else
        m_host->showProgram();
    if (notice) Q_EMIT noticeClicked(*notice, action);
}

void NoticeBridge::bringForward(QWidget *window)
{
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    m_notifications->desktop().bringForward(window);
}

} // namespace notify
