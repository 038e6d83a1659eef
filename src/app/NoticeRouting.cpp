#include "app/NoticeRouting.h"

#include "browser/Browser.h"
#include "browser/Runtime.h"
#include "browser/WebNotifications.h"
#include "notify/NoticeBridge.h"
#include "notify/NoticeProtocol.h"
#include "notify/ShownNotice.h"
#include "notify/WebNotice.h"
#include "prompts/MediaPrompts.h"
#include "settings/Keys.h"

#include <QLoggingCategory>
#include <QWidget>

#include <utility>

namespace app {

// Console lines of the pages, for whoever turns the category on (QT_LOGGING_RULES).
Q_LOGGING_CATEGORY(lcConsole, "velmora.console", QtWarningMsg)
// Console lines refused as notices, with the origin of the frame that wrote them (never their text).
Q_LOGGING_CATEGORY(lcSources, "velmora.sources", QtWarningMsg)

namespace {

// Whether a console line that may be a notice is one, once its frame is known: frames of the home address's
// site and of the listed origins raise notices, whatever script wrote the line.
bool noticeFromFrame(const notify::NoticeSources &sources, const browser::ConsoleFrames::Frame &frame,
                     const QString &source)
{
    using Kind = browser::ConsoleFrames::Frame::Kind;
    switch (frame.kind) {
    case Kind::Known:
        if (sources.accepts(QUrl(frame.origin))) return true;
        qCInfo(lcSources).noquote() << "A notice written in a frame of" << frame.origin
                                    << "was refused: that origin is neither the home address's site nor listed in"
                                    << settings::keys::NoticeSources.name;
        return false;
    case Kind::Unknown:
        qCInfo(lcSources) << "A notice was refused: no frame of the page that the program can see wrote it";
        return false;
    case Kind::Unavailable:
        break;
    }
    // Without the protocol channel the frame cannot be told: the script's address decides, as the nearest sign
    // of where the line comes from, rather than losing every notice.
    static bool told = false;
    if (!std::exchange(told, true))
        qCWarning(lcSources) << "The frames of console lines cannot be told; notices are taken by the address of "
                                "the script that wrote them";
    if (sources.accepts(QUrl(source))) return true;
    qCInfo(lcSources).noquote() << "A notice written by a script of" << notify::NoticeSources::originOf(QUrl(source))
                                << "was refused";
    return false;
}

} // namespace

NoticeRouting::NoticeRouting(const QUrl &home, const Parts &parts, QObject *parent)
    : QObject(parent), m_home(home), m_parts(parts), m_profile(parts.runtime->profile()), m_browser(parts.browser),
      m_sources(home, settings::readValue(settings::keys::NoticeSources)),
      m_frames(new browser::ConsoleFrames(parts.runtime->devTools(), notify::noticeKeyTexts(), this)),
      m_webNotifications(new browser::WebNotifications(m_profile, this))
{
    m_parts.mediaPrompts->setNotificationOrigin(home);
    // The help-desk's own alert sound plays at load, before anyone clicks, as notices from its frames show.
    browser::Browser::setAutoplayRule(m_profile, [this](const QUrl &url) { return m_sources.accepts(url); });
    connect(m_parts.browser, &browser::Browser::afterCreated, m_frames,
            [this] { m_frames->watch(m_browser->mainPage()); });
    connect(m_parts.browser, &browser::Browser::consoleMessage, this,
            [this](QObject *page, quint64 document, int, const QString &message, int, const QString &source) {
                consoleLine(page, document, message, source);
            });
    wireWebNotifications();
}

NoticeRouting::~NoticeRouting()
{
    browser::Browser::setAutoplayRule(m_profile, {});
}

void NoticeRouting::applySettings()
{
    m_sources = notify::NoticeSources(m_home, settings::readValue(settings::keys::NoticeSources));
}

void NoticeRouting::watch(QWebEnginePage *page)
{
    m_frames->watch(page);
}

void NoticeRouting::consoleLine(QObject *page, quint64 document, const QString &message, const QString &source)
{
    qCDebug(lcConsole).noquote() << "console:" << message;
    // The media watcher's reports are the program's own, not the page's.
    if (m_parts.mediaPrompts->consoleMessage(message)) return;
    if (!notify::hasNoticeKeys(message)) return;
    m_frames->find(page, message, [this, message, document, source](const browser::ConsoleFrames::Frame &frame) {
        if (!noticeFromFrame(m_sources, frame, source)) return;
        if (const std::optional<nlohmann::json> payload = notify::parseNoticePayload(message))
            m_parts.bridge->onPageNotice(*payload, document);
    });
}

void NoticeRouting::wireWebNotifications()
{
    m_webNotifications->setDevTools(m_parts.runtime->devTools());
    connect(m_webNotifications, &browser::WebNotifications::shown, m_parts.bridge,
            [this](const browser::ShownWebNotification &n) {
                m_parts.bridge->onWebNotification(webNotice(n, m_parts.window));
            });
    connect(m_webNotifications, &browser::WebNotifications::closed, m_parts.bridge,
            &notify::NoticeBridge::onWebNotificationClosed);
    connect(m_parts.bridge, &notify::NoticeBridge::webNotificationDismissed, m_webNotifications,
            &browser::WebNotifications::close);
}

notify::WebNotice NoticeRouting::webNotice(const browser::ShownWebNotification &n, const QWidget *mainWindow)
{
    return {.key = n.key,
            .title = n.title,
            .body = n.body,
            .tag = n.tag,
            .silent = n.silent,
            .requireInteraction = n.requireInteraction,
            .icon = n.icon,
            .actions = n.actions,
            .window = n.window == mainWindow ? nullptr : n.window.data()};
}

void NoticeRouting::deliverClick(const notify::ShownNotice &notice, int action)
{
    if (notice.webNotification) {
        if (m_webNotifications) m_webNotifications->click(notice.webNotification, action);
    } else if (m_browser)
        m_browser->dispatchNoticeClick(notice.clickDetail, notice.document);
}

void NoticeRouting::releaseWebNotifications()
{
    delete std::exchange(m_webNotifications, nullptr);
}

} // namespace app
