/*
 * Connects the away watch, the repeat ringer and quiet mode to the notice bridge, the tray and the
 * settings. A shown notice is counted while the operator is away; a ringing one also goes to the
 * ringer, whose signal plays the bridge's sound until the notice is handled or the list is
 * cleared. The settings are read at construction and again when one of the three used here
 * changes. The attention flag is shared by the notice, handled and window activation paths, and is
 * changed only in setAttention.
 */
#include "app/NoticeAlerts.h"

#include "app/Tray.h"
#include "notify/AwayWatch.h"
#include "notify/MissedNotices.h"
#include "notify/NoticeBridge.h"
#include "notify/NotificationManager.h"
#include "notify/QuietMode.h"
#include "notify/RepeatRinger.h"
#include "platform/Desktop.h"
#include "platform/ScreenLock.h"
#include "settings/Store.h"

#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QWidget>

#include <utility>

namespace app {

NoticeAlerts::NoticeAlerts(const Parts &parts, QObject *parent)
    : QObject(parent), m_parts(parts), m_lock(parts.desktop->createScreenLock(this)),
      m_away(new notify::AwayWatch(*parts.desktop, m_lock, this)), m_ringer(new notify::RepeatRinger(this)),
      m_quiet(new notify::QuietMode(this))
{
    connect(m_away, &notify::AwayWatch::awayChanged, this, &NoticeAlerts::onAwayChanged);
    connect(parts.bridge, &notify::NoticeBridge::noticeShown, this, &NoticeAlerts::onNoticeShown);
    connect(parts.notifications, &notify::NotificationManager::popupClicked, this,
            [this](QObject *, const QString &id) { onPopupClicked(id); });

    // Opened notices ring no more; an emptied list leaves nothing to ring for.
    connect(parts.missed, &notify::MissedNotices::handled, m_ringer, &notify::RepeatRinger::handled);
    // The call for attention belongs to the window as a whole, so the first handled notice ends
    // it, whatever the ringer still holds.
    connect(parts.missed, &notify::MissedNotices::handled, this, [this] { setAttention(false); });
    connect(parts.tray, &Tray::clearRecentChosen, this, [this] {
        m_parts.missed->clear();
        m_ringer->clear();
        setAttention(false);
    });
    connect(m_ringer, &notify::RepeatRinger::ring, this, [this] { m_parts.bridge->playSound(true); });

    parts.bridge->setSoundGate([this](bool customer) { return m_quiet->soundAllowed(customer); });
    connect(parts.tray, &Tray::quietChosen, this, [this](int span) {
        // Below 0 turns quiet mode off, 0 is an hour, 1 the end of the day, and 2 or more lasts
        // until it is turned off.
        if (span < 0)
            m_quiet->turnOff();
        else
            m_quiet->turnOn(span == 0   ? notify::QuietMode::Span::Hour
                            : span == 1 ? notify::QuietMode::Span::EndOfDay
                                        : notify::QuietMode::Span::UntilTurnedOff);
    });
    connect(m_quiet, &notify::QuietMode::changed, this, [this] { m_parts.tray->setQuiet(m_quiet->describe()); });

    // This must come before the connect and applySettings, which both use the pointer.
    if (!m_parts.settings) m_parts.settings = &settings::Store::program();
    connect(m_parts.settings, &settings::Store::changed, this, [this](settings::Setting setting) {
        using settings::Setting;
        if (setting == Setting::AwaySeconds || setting == Setting::RepeatSeconds ||
            setting == Setting::QuietLetsCustomersRing)
            applySettings();
    });
    if (parts.window) parts.window->installEventFilter(this);
    applySettings();
}

void NoticeAlerts::applySettings()
{
    using settings::Setting;
    const settings::Store &store = *m_parts.settings;
    m_away->setIdleLimit(store.number(Setting::AwaySeconds));
    m_ringer->setInterval(store.number(Setting::RepeatSeconds));
    // Only the value 1 lets customers ring; any other number does not.
    m_quiet->setLetCustomersRing(store.number(Setting::QuietLetsCustomersRing) == 1);
}

// Going away starts the count at 0 and coming back reports it: three notices shown meanwhile give
// one pop-up with the number 3, and none give no pop-up.
void NoticeAlerts::onAwayChanged(bool away)
{
    m_parts.notifications->holdCountdowns(away);
    if (away) {
        m_cameWhileAway = 0;
        return;
    }
    // Back: one pop-up says what came meanwhile.
    const int count = std::exchange(m_cameWhileAway, 0);
    if (count > 0)
        m_parts.bridge->notify({.title = QStringLiteral("Velmora Alarm"),
                                .text = awayReportText(count),
                                .id = awayReportId(),
                                .displayMs = 15000});
}

void NoticeAlerts::onNoticeShown(const notify::ShownNotice &notice)
{
    // Counted ahead of the early return, so that notices that do not ring are in the report too.
    if (m_away->isAway()) ++m_cameWhileAway;
    // An interval of 0 means no repeats, and then the window does not ask for attention either.
    if (!notice.ringing || m_ringer->interval() == 0) return;
    m_ringer->add(notice.id);
    if (!m_parts.desktop->windowInFront(m_parts.window)) setAttention(true);
}

void NoticeAlerts::onPopupClicked(const QString &id)
{
    if (id != awayReportId()) return;
    // The report's click opens the list of what came, once the window has come forward.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The menu is looked up when the queued call runs, so a list that was emptied or
            // disabled by then is not opened.
            if (QMenu *list = m_parts.tray->recentMenu(); list && list->isEnabled()) list->popup(QCursor::pos());
        },
        Qt::QueuedConnection);
}

void NoticeAlerts::setAttention(bool on)
{
    // The desktop is asked only when the state changes, so repeated calls cost nothing.
    if (on == m_attention || !m_parts.window) return;
    m_attention = on;
    m_parts.desktop->setDemandsAttention(m_parts.window, on);
}

bool NoticeAlerts::eventFilter(QObject *watched, QEvent *event)
{
    // The window came forward: it needs to ask for attention no more.
    if (watched == m_parts.window && m_attention &&
        (event->type() == QEvent::WindowActivate ||
         (event->type() == QEvent::ActivationChange && m_parts.desktop->windowInFront(m_parts.window))))
        setAttention(false);
    // The event is passed on in every case; the filter only looks on. ActivationChange comes on
    // losing activation as well, which is why the desktop is asked there whether the window is in
    // front.
    return QObject::eventFilter(watched, event);
}

} // namespace app
