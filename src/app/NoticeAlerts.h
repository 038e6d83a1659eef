#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace notify {
class AwayWatch;
class MissedNotices;
class NoticeBridge;
class NotificationManager;
class QuietMode;
class RepeatRinger;
struct ShownNotice;
} // namespace notify
namespace platform {
class Desktop;
class ScreenLock;
} // namespace platform
namespace settings {
class Store;
} // namespace settings

namespace app {

class Tray;

// What keeps a customer from slipping by while the operator is away: pop-ups that wait while nobody is
// at the desk and a report of what came meanwhile, customer notices that ring again until opened while
// the main window asks for attention, and quiet mode. Wires these to the notices, the tray and the
// settings of the main window.
class NoticeAlerts : public QObject {
    Q_OBJECT
public:
    struct Parts {
        platform::Desktop *desktop = nullptr;
        QWidget *window = nullptr;
        notify::NotificationManager *notifications = nullptr;
        notify::NoticeBridge *bridge = nullptr;
        notify::MissedNotices *missed = nullptr;
        Tray *tray = nullptr;
        settings::Store *settings = nullptr; // none: the program's
    };
    static QString awayReportId() { return QStringLiteral("velmora-away-report"); }
    static QString awayReportText(int count) { return tr("Siz yokken %1 bildirim geldi").arg(count); }

    explicit NoticeAlerts(const Parts &parts, QObject *parent = nullptr);

    // Applies the settings' values (at start and whenever one of them changes).
    void applySettings();

    notify::AwayWatch *awayWatch() const { return m_away; }
    notify::RepeatRinger *ringer() const { return m_ringer; }
    notify::QuietMode *quietMode() const { return m_quiet; }
    platform::ScreenLock *screenLock() const { return m_lock; }
    // Notices shown since the operator went away.
    int cameWhileAway() const { return m_cameWhileAway; }
    bool demandingAttention() const { return m_attention; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onAwayChanged(bool away);
    void onNoticeShown(const notify::ShownNotice &notice);
    void onPopupClicked(const QString &id);
    void setAttention(bool on);

    Parts m_parts;
    platform::ScreenLock *m_lock;
    notify::AwayWatch *m_away;
    notify::RepeatRinger *m_ringer;
    notify::QuietMode *m_quiet;
    int m_cameWhileAway = 0;
    bool m_attention = false;
};

} // namespace app
