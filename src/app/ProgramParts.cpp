#include "app/ProgramParts.h"

#include "app/NoticeAlerts.h"
#include "app/SettingsController.h"
#include "app/ShutdownController.h"
#include "app/Tray.h"
#include "app/TrayBadge.h"
#include "app/Version.h"
#include "browser/Browser.h"
#include "browser/ConsoleFrames.h"
#include "browser/DevToolsChannel.h"
#include "browser/Runtime.h"
#include "browser/WebNotifications.h"
#include "downloads/DownloadDispatcher.h"
#include "navigation/LoadRetry.h"
#include "navigation/LoadStatus.h"
#include "navigation/NavigationBar.h"
#include "navigation/RendererRecovery.h"
#include "notify/MissedNotices.h"
#include "notify/NoticeBridge.h"
#include "notify/NoticeProtocol.h"
#include "notify/NoticeSources.h"
#include "notify/NotificationManager.h"
#include "platform/Desktop.h"
#include "platform/GlobalHotKey.h"
#include "platform/HeapTrim.h"
#include "platform/Locale.h"
#include "platform/NetworkReachability.h"
#include "platform/SessionEnd.h"
#include "platform/SystemResume.h"
#include "platform/TrayHostWatch.h"
#include "prompts/CertificatePrompts.h"
#include "prompts/FileDialogs.h"
#include "prompts/MediaPrompts.h"
#include "prompts/SignInPrompts.h"
#include "settings/Keys.h"
#include "tools/BrowserTools.h"
#include "tools/ToolMenu.h"
#include "windows/ChildWindowRouter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QPushButton>

namespace app {

// Console lines of the pages, for whoever turns the category on (QT_LOGGING_RULES).
Q_LOGGING_CATEGORY(lcConsole, "velmora.console", QtWarningMsg)
// Console lines refused as notices, with the origin of the frame that wrote them (never their text).
Q_LOGGING_CATEGORY(lcSources, "velmora.sources", QtWarningMsg)

namespace {

// Whether a console line that may be a notice is one, once its frame is known: frames of the home address's
// site and of the listed origins raise notices, whatever script wrote the line.
bool noticeFromFrame(const QUrl &home, const browser::ConsoleFrames::Frame &frame, const QString &source)
{
    using Kind = browser::ConsoleFrames::Frame::Kind;
    const notify::NoticeSources sources(home, settings::readValue(settings::keys::NoticeSources));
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

ProgramParts::ProgramParts(const Window &window, browser::Runtime *runtime, platform::Desktop &desktop, QObject *parent)
    : QObject(parent), homeUrl(SettingsController::homeAddress()),
      shutdown(new ShutdownController(window.shutdownHost, this)),
      settingsController(new SettingsController(desktop, window.widget, this)), m_window(window), m_runtime(runtime),
      m_desktop(desktop)
{
    buildLoadStatus();
    buildNotices();
    buildBrowser();
    buildTools();

    connect(settingsController, &SettingsController::hotKeyPressed, this, [this] { m_window.showProgram(); });
    settingsController->start();
    // A desktop that cannot bind the hot key at all is told of once, rather than leaving the key dead.
    connect(settingsController->hotKey(), &platform::GlobalHotKey::unavailable, this, [this](const QString &why) {
        bridge->notify({.title = QStringLiteral("Velmora Alarm"),
                        .text = why,
                        .id = QStringLiteral("(hot key)"),
                        .displayMs = 15000});
    });
    trayHosts = m_desktop.createTrayHostWatch(this);
    tray = new Tray(m_window.trayHost, this);
    wireMissedNotices();
    wireNoticeAlerts();
    wireRecovery();
    wireHeapTrim();

    sessionEnd = m_desktop.createSessionEnd(this);
    connect(sessionEnd, &platform::SessionEnd::endRequested, shutdown, &ShutdownController::requestExit);
    sessionEnd->holdShutdownDelay(QStringLiteral("Velmora Alarm"), QStringLiteral("Velmora Alarm kapatılıyor..."));

    m_runtime->setLanguage(platform::userLocaleName());
    m_runtime->announceProgram(version());
}

ProgramParts::~ProgramParts()
{
    browser::Browser::setAutoplayRule(m_runtime->profile(), {});
    certificatePrompts->clearCertificates();
    sessionEnd->releaseShutdownDelay();
}

void ProgramParts::buildLoadStatus()
{
    navigation::LoadStatus::Host statusHost;
    statusHost.setPanel = m_window.setPanel;
    statusHost.closing = [this] { return shutdown->closingBrowsers(); };
    loadStatus = new navigation::LoadStatus(statusHost, this);
    m_window.navigationBar->follow(loadStatus);
    // A help-desk that cannot be reached (the network not up yet, the server restarting) is tried again
    // by itself, and at once when the network comes back or the machine wakes up.
    auto *retry = new navigation::LoadRetry([this] { return shutdown->exitRequested(); }, {}, this);
    loadStatus->setRetry(retry);
    connect(new platform::NetworkReachability(this), &platform::NetworkReachability::networkBack, retry,
            &navigation::LoadRetry::tryNow);
    connect(new platform::SystemResume(this), &platform::SystemResume::resumed, retry, &navigation::LoadRetry::tryNow);
}

void ProgramParts::buildNotices()
{
    notifications = notify::NotificationManager::create(m_desktop, this);
    notifications->setPopupScreen(notify::readPopupScreen(), m_window.widget);
    notifications->installKeys();
    connect(settingsController, &SettingsController::popupScreenChosen, notifications,
            [this](notify::PopupScreen screen) { notifications->setPopupScreen(screen, m_window.widget); });
    connect(notifications, &notify::NotificationManager::popupCountChanged, shutdown,
            &ShutdownController::notificationCountChanged);
    bridge = new notify::NoticeBridge(m_window.noticeHost, notifications, this);
}

void ProgramParts::buildBrowser()
{
    const auto statusText = [this](const QString &text) { showStatusText(text); };
    QWidget *window = m_window.widget;
    mediaPrompts = new prompts::MediaPrompts(this, statusText, window);
    // The user's client certificates: the engine offers only those in the profile's store.
    certificatePrompts = new prompts::CertificatePrompts(m_runtime->profile(), window, this);
    certificatePrompts->loadCertificateFolder(prompts::CertificatePrompts::defaultCertificateFolder());
    fileDialogs = new prompts::FileDialogs(window, this);
    new prompts::SignInPrompts(m_runtime->profile(), window, this);
    downloadDispatcher =
        new downloads::DownloadDispatcher(m_runtime->profile(), window, statusText,
                                          browser::Runtime::cacheDirectory() + QStringLiteral("/downloads"), this);
    router = new windows::ChildWindowRouter(m_window.childHost, this);

    mainBrowser = new browser::Browser(m_runtime->profile(), this);
    connect(mainBrowser, &browser::Browser::allBrowsersClosed, shutdown, &ShutdownController::browsersClosed);
    connect(mainBrowser, &browser::Browser::pagesMayClose, shutdown, &ShutdownController::pagesMayClose);
    connect(mainBrowser, &browser::Browser::pageStays, shutdown, &ShutdownController::pageStays);
    // The question is the user's to answer: the window comes forward with it.
    connect(mainBrowser, &browser::Browser::leaveQuestionAsked, this, [this] { m_window.showProgram(); });
    // The help-desk's own alert sound plays at load, before anyone clicks, as notices from its frames show.
    browser::Browser::setAutoplayRule(m_runtime->profile(), [this](const QUrl &url) {
        return notify::NoticeSources(homeUrl, settings::readValue(settings::keys::NoticeSources)).accepts(url);
    });
    consoleFrames = new browser::ConsoleFrames(m_runtime->devTools(), notify::noticeKeyTexts(), this);
    connect(mainBrowser, &browser::Browser::afterCreated, consoleFrames,
            [this] { consoleFrames->watch(mainBrowser->mainPage()); });
    connect(mainBrowser, &browser::Browser::consoleMessage, this,
            [this](QObject *page, int, const QString &message, int, const QString &source) {
                qCDebug(lcConsole).noquote() << "console:" << message;
                // The media watcher's reports are the program's own, not the page's.
                if (mediaPrompts->consoleMessage(message)) return;
                if (!notify::hasNoticeKeys(message)) return;
                const quint64 document = mainBrowser->consoleDocument();
                consoleFrames->find(page, message,
                                    [this, message, document, source](const browser::ConsoleFrames::Frame &frame) {
                                        if (noticeFromFrame(homeUrl, frame, source))
                                            bridge->onConsoleMessage(message, document);
                                    });
            });
    // A plain window's progress shows in the status bar; its other texts do not.
    connect(mainBrowser, &browser::Browser::adoptedPageProgress, this,
            [this](int percent) { m_window.setPanel(0, navigation::LoadStatus::progressText(percent / 100.0)); });
}

void ProgramParts::buildTools()
{
    tools::Host toolsHost;
    toolsHost.browser = mainBrowser;
    toolsHost.channel = m_runtime->devTools();
    toolsHost.window = qobject_cast<QMainWindow *>(m_window.widget);
    toolsHost.splitter = m_window.splitter;
    toolsHost.downloadsAllowed = [this] { return downloadDispatcher->allowDownloads(); };
    toolsHost.toggleDownloads = [this] { downloadDispatcher->toggleAllowDownloads(); };
    toolsHost.profile = m_runtime->profile();
    toolsHost.interceptor = m_runtime->requestInterceptor();
    toolsHost.statusText = [this](const QString &text) { showStatusText(text); };
    toolsHost.setPanel = m_window.setPanel;
    toolsHost.closing = [this] { return shutdown->closingBrowsers(); };
    toolsHost.addressText = [this] { return m_window.navigationBar->addressText(); };
    browserTools = new tools::BrowserTools(toolsHost, this);
    connect(m_window.navigationBar, &navigation::NavigationBar::toolsRequested, this,
            [this](QPushButton *button) { browserTools->toolMenu()->popup(button); });
}

void ProgramParts::wireMissedNotices()
{
    mediaPrompts->setNotificationOrigin(homeUrl);
    webNotifications = new browser::WebNotifications(m_runtime->profile(), this);
    webNotifications->setDevTools(m_runtime->devTools());
    connect(webNotifications, &browser::WebNotifications::shown, bridge,
            [this](const browser::ShownWebNotification &n) {
                // The main window comes forward the program's own way.
                QWidget *window = n.window == m_window.widget ? nullptr : n.window.data();
                bridge->onWebNotification({.key = n.key,
                                           .title = n.title,
                                           .body = n.body,
                                           .tag = n.tag,
                                           .silent = n.silent,
                                           .requireInteraction = n.requireInteraction,
                                           .icon = n.icon,
                                           .actions = n.actions,
                                           .window = window});
            });
    connect(webNotifications, &browser::WebNotifications::closed, bridge,
            &notify::NoticeBridge::onWebNotificationClosed);
    connect(bridge, &notify::NoticeBridge::webNotificationDismissed, webNotifications,
            &browser::WebNotifications::close);

    missed = new notify::MissedNotices(m_desktop, m_window.widget, this);
    connect(bridge, &notify::NoticeBridge::noticeShown, missed, &notify::MissedNotices::add);
    connect(notifications, &notify::NotificationManager::popupClicked, missed,
            [this](QObject *, const QString &id) { missed->clicked(id); });
    // The page's own unread count, from its badge or its title.
    const auto pageCount = [this] {
        tray->setPageCount(TrayBadge::pageCount(mainBrowser->appBadge(), mainBrowser->title()));
    };
    connect(mainBrowser, &browser::Browser::titleChanged, tray, pageCount);
    connect(mainBrowser, &browser::Browser::appBadgeChanged, tray, pageCount);
    connect(missed, &notify::MissedNotices::listChanged, this, [this] {
        tray->setMissedCount(missed->count());
        tray->setRecentNotices(missed->labels());
    });
    connect(bridge, &notify::NoticeBridge::noticeClicked, this, &ProgramParts::deliverNoticeClick);
    connect(tray, &Tray::recentNoticeChosen, this, [this](int index) {
        if (index < 0 || index >= missed->recent().size()) return;
        const notify::ShownNotice notice = missed->recent().at(index);
        m_window.showProgram();
        missed->clicked(notice.id);
        deliverNoticeClick(notice);
    });
}

void ProgramParts::wireNoticeAlerts()
{
    alerts = new NoticeAlerts({.desktop = &m_desktop,
                               .window = m_window.widget,
                               .notifications = notifications,
                               .bridge = bridge,
                               .missed = missed,
                               .tray = tray,
                               .settings = settingsController},
                              this);
}

void ProgramParts::wireRecovery()
{
    navigation::RendererRecovery::Host host;
    host.closing = [this] { return shutdown->exitRequested(); };
    recovery = new navigation::RendererRecovery(host, this);
    connect(
        recovery, &navigation::RendererRecovery::pageRestored, this,
        [this](navigation::RendererRecovery::Role role, browser::RendererExit exit) {
            const bool main = role == navigation::RendererRecovery::Role::MainPage;
            QString text;
            QString id;
            if (exit == browser::RendererExit::Unresponsive) {
                text = main ? QStringLiteral("Sayfa yanıt vermediği için yeniden yüklendi.")
                            : QStringLiteral("Bir pencerenin sayfası yanıt vermediği için yeniden yüklendi.");
                id = main ? QStringLiteral("velmora-page-unresponsive") : QStringLiteral("velmora-window-unresponsive");
            } else {
                text = main ? QStringLiteral("Sayfa beklenmedik biçimde kapandı ve yeniden yüklendi.")
                            : QStringLiteral("Bir pencerenin sayfası beklenmedik biçimde kapandı ve yeniden yüklendi.");
                id = main ? QStringLiteral("velmora-page-restarted") : QStringLiteral("velmora-window-restarted");
            }
            bridge->notify({.title = QStringLiteral("Velmora Alarm"), .text = text, .id = id, .displayMs = 15000});
        });
    connect(recovery, &navigation::RendererRecovery::unrecoverable, this, &ProgramParts::restartProgram);
    connect(m_runtime->devTools(), &browser::DevToolsChannel::unrecoverable, this, &ProgramParts::restartProgram);
}

void ProgramParts::wireHeapTrim()
{
    using namespace std::chrono_literals;
    heapTrim = new platform::HeapTrim(5s, this);
    connect(loadStatus, &navigation::LoadStatus::navigationStateChanged, heapTrim, [this](bool, bool, bool loading) {
        if (!loading) heapTrim->activity();
    });
    connect(notifications, &notify::NotificationManager::popupCountChanged, heapTrim, [this](int count) {
        if (count == 0) heapTrim->activity();
    });
}

void ProgramParts::browserCreated()
{
    QWebEnginePage *page = mainBrowser->mainPage();
    mediaPrompts->attach(page);
    certificatePrompts->attach(page);
    fileDialogs->attach(page);
    // Sub-frame load ends and failures come through the DevTools channel.
    loadStatus->attach(page, m_runtime->devTools());
    browserTools->attach(page);
    downloadDispatcher->attachMainPage(page);
    recovery->watch(mainBrowser->mainBrowserPage(), navigation::RendererRecovery::Role::MainPage);
    QMetaObject::invokeMethod(this, &ProgramParts::finishBrowserCreation, Qt::QueuedConnection);
}

void ProgramParts::finishBrowserCreation()
{
    // The first spare child window is made here, once the browser exists.
    if (QWebEnginePage *page = mainBrowser->mainPage()) router->attachMainPage(page);
    m_window.navigationBar->setEnabled(true);
    if (ProgramRestart::current()) {
        const bool unresponsive = ProgramRestart::current()->reason == ProgramRestart::Reason::Unresponsive;
        bridge->notify(
            {.title = QStringLiteral("Velmora Alarm"),
             .text = unresponsive
                         ? QStringLiteral("Program yanıt vermediği için yeniden başlatıldı.")
                         : QStringLiteral("Tarayıcı sayfayı geri getiremediği için Velmora Alarm yeniden başlatıldı."),
             .id = QStringLiteral("velmora-program-restarted"),
             .displayMs = 15000});
    }
}

void ProgramParts::restartProgram()
{
    if (shutdown->exitRequested()) return;
    const std::optional<ProgramRestart::State> next =
        ProgramRestart::next(ProgramRestart::current(), !m_window.isShown(), QDateTime::currentSecsSinceEpoch());
    if (!next) {
        // Restarting again and again would not help: the operator hears of it instead.
        bridge->notify(
            {.title = QStringLiteral("Velmora Alarm"),
             .text = QStringLiteral("Sayfa yeniden yüklenemiyor. Lütfen Velmora Alarm'ı kapatıp yeniden açın."),
             .id = QStringLiteral("velmora-restart-failed"),
             .displayMs = 300000});
        return;
    }
    shutdown->requestRestart();
    if (shutdown->restartRequested()) m_restartState = next;
}

std::optional<ProgramRestart::State> ProgramParts::restartState() const
{
    // Called off when the user or the session asked for the end meanwhile.
    return shutdown->restartRequested() ? m_restartState : std::nullopt;
}

void ProgramParts::watchRenderer(browser::BrowserPage *page)
{
    recovery->watch(page, navigation::RendererRecovery::Role::Window);
}

void ProgramParts::adoptPage(browser::BrowserPage *page)
{
    // A page of the main component in a plain window of its own: its console messages, prompts and
    // file choosers are the main browser's.
    QWebEnginePage *adopted = mainBrowser->adoptPage(page);
    consoleFrames->watch(adopted);
    watchRenderer(page);
    mediaPrompts->attach(adopted);
    certificatePrompts->attach(adopted);
    fileDialogs->attach(adopted);
}

void ProgramParts::deliverNoticeClick(const notify::ShownNotice &notice, int action)
{
    if (notice.webNotification) {
        if (webNotifications) webNotifications->click(notice.webNotification, action);
    } else if (mainBrowser)
        mainBrowser->dispatchNoticeClick(notice.clickDetail, notice.document);
}

void ProgramParts::releaseBrowsers()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete mainBrowser;
    mainBrowser = nullptr;
    // The web notifications belong to the profile, which goes next.
    delete webNotifications;
    webNotifications = nullptr;
}

void ProgramParts::showStatusText(const QString &text)
{
    loadStatus->showStatusText(text);
}

} // namespace app
