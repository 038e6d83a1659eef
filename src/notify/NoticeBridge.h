#pragma once

#include "notify/Notice.h"
#include "notify/ShownNotice.h"
#include "notify/WebNotice.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace notify {
class NotificationManager;
}

namespace platform {
class SoundPlayer;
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

// Turns the notices that pages write to their console (which the program's notice routing has found to
// come from a frame that may raise them, and parsed), and the pages' web notifications, into pop-ups
// and the notification sound, and brings the main window forward when a pop-up is clicked; the click
// is then reported with the notice, so that it reaches the page.
class NoticeBridge : public QObject {
    Q_OBJECT
public:
    NoticeBridge(NoticeHost *host, NotificationManager *asNotify, QObject *parent = nullptr);
    ~NoticeBridge() override;

    // A notice a page of the main browser component wrote to its console, as parsed (see
    // parseNoticePayload); document: the main page's document that logged it (0 for other pages).
    void onPageNotice(const nlohmann::json &payload, quint64 document = 0);
    // A web notification of a page or a service worker. Its tag replaces a notification of the same tag;
    // nothing else merges, as in a browser: two customers may well write the same words.
    void onWebNotification(const notify::WebNotice &notification);
    // The page closed its web notification: its pop-up goes, also while it still waits in the queue.
    void onWebNotificationClosed(quint64 key);
    // The user closed a pop-up with its close image.
    void onPopupDismissed(const QString &id);

    // The program's own notice, unless a pop-up with its identifier is on screen; a full queue never drops it.
    void notify(const Notice &notice);
    // Plays the notification sound, unless the sound gate says no (quiet mode); customer: a notice of
    // kinds 2 and 3.
    void playSound(bool customer = false);
    // Asked before every sound; none: every sound plays.
    void setSoundGate(std::function<bool(bool customer)> gate) { m_soundGate = std::move(gate); }
    // The notices' sounds: in a flood at most one per MinSoundGapMs, the newest notice's, so that a burst
    // sounds once and then once more for its end instead of once per notice.
    static constexpr int MinSoundGapMs = 250;
    // Milliseconds on a steady clock, for the gap between sounds (the tests step their own).
    void setSoundClock(std::function<qint64()> clock) { m_soundClock = std::move(clock); }
    // A flood's last sound waits for the end of the gap.
    bool soundPending() const { return m_soundTimer.isActive(); }
    // action: the index of the pop-up's action button that was clicked, -1 for the pop-up itself.
    void onPopupClicked(QObject *sender, const QString &clickId, int action = -1);
    // The notice shown last with this identifier, if it is still remembered.
    std::optional<ShownNotice> shownNotice(const QString &id) const;
    // Notices remembered for clicks (the newest this many), and the largest click detail kept whole, in
    // bytes of UTF-8.
    static constexpr int MaxRemembered = 100;
    static constexpr std::size_t MaxClickDetail = 64 * 1024;

    QString soundFile() const;

Q_SIGNALS:
    // A notice became a pop-up.
    void noticeShown(const notify::ShownNotice &notice);
    // Its pop-up was clicked (action: the index of its action button, -1 for the pop-up itself), after its
    // window was brought forward: the main window, or that of the page that showed it.
    void noticeClicked(const notify::ShownNotice &notice, int action = -1);
    // The user closed the pop-up of this web notification: the notification is to close in its page.
    void webNotificationDismissed(quint64 key);

private:
    bool liveSupportPageInFront() const;
    // Shows the notice unless a pop-up with its identifier is on screen; true when it showed.
    bool show(const ShownNotice &shown, const Notice &notice);
    // Restored when minimised, raised and given the keyboard.
    void bringForward(QWidget *window);
    void remember(const ShownNotice &notice);
    // A notice's sound, within the gap between sounds.
    void noticeSound(bool customer);
    void playPendingSound();

    NoticeHost *m_host;
    NotificationManager *m_notifications;
    std::unique_ptr<platform::SoundPlayer> m_sound;
    std::function<bool(bool)> m_soundGate;
    std::function<qint64()> m_soundClock;
    std::optional<qint64> m_lastNoticeSound;
    bool m_pendingCustomer = false; // the newest notice's, while its sound waits for the gap
    QTimer m_soundTimer;
    QList<ShownNotice> m_shown; // oldest first
};

} // namespace notify
