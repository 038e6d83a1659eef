/*
 * Builds the program's working parts around the widgets it is given and connects them to one
 * another. The constructor's build steps run in a fixed order, as later ones use what earlier ones
 * made. The web page comes later: startBrowser creates it, browserCreated attaches the parts to
 * it, and finishBrowserCreation completes the start from the event loop. Notices pass from the
 * routing through the bridge to the pop-ups and the missed list, and clicks go back through the
 * routing to the page. The object also answers the questions of the bridge, the child window
 * router and the shutdown controller, whose state the closing checks read.
 */
#include "app/ProgramParts.h"

#include "app/NoticeAlerts.h"
#include "app/NoticeRouting.h"
#include "app/SettingsController.h"
#include "app/Tray.h"
#include "app/TrayBadge.h"
#include "app/Version.h"
#include "browser/Browser.h"
#include "browser/DevToolsChannel.h"
#include "browser/Runtime.h"
#include "downloads/DownloadDispatcher.h"
#include "navigation/LoadRetry.h"
#include "navigation/LoadStatus.h"
#include "navigation/NavigationBar.h"
#include "navigation/RendererRecovery.h"
#include "notify/MissedNotices.h"
#include "notify/NoticeBridge.h"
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
#include "settings/Store.h"
#include "tools/BrowserTools.h"
#include "tools/ToolMenu.h"
#include "tools/devtools/DevToolsPanel.h"
#include "windows/ChildWindowRouter.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

namespace app {

// The shutdown and the settings controller are made before the body runs, since the build steps
// connect signals to the shutdown and ask it in their closing checks.
ProgramParts::ProgramParts(const Widgets &widgets, browser::Runtime *runtime, platform::Desktop &desktop,
                           QObject *parent)
    : QObject(parent), m_widgets(widgets), m_browserHost(widgets.browserHost), m_runtime(runtime), m_desktop(desktop),
      m_homeUrl(SettingsController::homeAddress()), m_shutdown(new ShutdownController(this, this)),
      m_settings(new SettingsController(desktop, widgets.window, settings::Store::program(), this))
{
    // The order matters: the routing made in buildBrowser takes the bridge from buildNotices, and
    // buildTools takes the main browser and the downloads from buildBrowser.
    buildLoadStatus();
    buildNotices();
    buildBrowser();
    buildTools();

    connect(m_settings, &SettingsController::hotKeyPressed, this, &ProgramParts::showProgram);
    m_settings->start();
    // A desktop that cannot bind the hot key at all is told of once, rather than leaving the key dead.
    connect(m_settings->hotKey(), &platform::GlobalHotKey::unavailable, this,
            [this](const QString &why) { tell(why, QStringLiteral("(hot key)")); });
    // The tray comes first because wireMissedNotices connects to it; NoticeAlerts then needs both
    // the tray and the missed list, and connects to them in its constructor.
    buildTray();
    wireMissedNotices();
    // No settings store is named here, so NoticeAlerts falls back to the program's.
    m_alerts = new NoticeAlerts({.desktop = &m_desktop,
                                 .window = m_widgets.window,
                                 .notifications = m_notifications,
                                 .bridge = m_bridge,
                                 .missed = m_missed,
                                 .tray = m_tray},
                                this);
    wireRecovery();
    wireHeapTrim();

    m_sessionEnd = m_desktop.createSessionEnd(this);
    connect(m_sessionEnd, &platform::SessionEnd::endRequested, m_shutdown, &ShutdownController::requestExit);
    m_sessionEnd->holdShutdownDelay(QStringLiteral("Velmora Alarm"), tr("Velmora Alarm kapatılıyor..."));

    m_runtime->setLanguage(platform::userLocaleName());
    m_runtime->announceProgram(version());
}

ProgramParts::~ProgramParts()
{
    m_certificatePrompts->clearCertificates();
    // The counterpart of holdShutdownDelay in the constructor.
    m_sessionEnd->releaseShutdownDelay();
}

void ProgramParts::buildLoadStatus()
{
    navigation::LoadStatus::Host statusHost;
    statusHost.setPanel = [this](int panel, const QString &text) { setPanel(panel, text); };
    // Asked through a function each time rather than copied, as the answer changes while the
    // program runs. The retry below asks exitRequested instead, a separate state of the shutdown.
    statusHost.closing = [this] { return m_shutdown->closingBrowsers(); };
    m_loadStatus = new navigation::LoadStatus(statusHost, this);
    m_widgets.navigationBar->follow(m_loadStatus);
    // A help-desk that cannot be reached (the network not up yet, the server restarting) is tried again
    // by itself, and at once when the network comes back or the machine wakes up.
    auto *retry = new navigation::LoadRetry([this] { return m_shutdown->exitRequested(); }, {}, this);
    m_loadStatus->setRetry(retry);
    connect(new platform::NetworkReachability(this), &platform::NetworkReachability::networkBack, retry,
            &navigation::LoadRetry::tryNow);
    connect(new platform::SystemResume(this), &platform::SystemResume::resumed, retry, &navigation::LoadRetry::tryNow);
}

void ProgramParts::buildNotices()
{
    m_notifications = notify::NotificationManager::create(m_desktop, this);
    m_notifications->setPopupScreen(notify::readPopupScreen(), m_widgets.window);
    m_notifications->installKeys();
    // A new choice of screen is applied while the program runs; changes to other settings pass by
    // here.
    connect(&settings::Store::program(), &settings::Store::changed, m_notifications, [this](settings::Setting setting) {
        if (setting == settings::Setting::PopupScreen)
            m_notifications->setPopupScreen(notify::readPopupScreen(), m_widgets.window);
    });
    // The shutdown hears of a changed pop-up count by this signal and can read the number itself
    // through notificationCount.
    connect(m_notifications, &notify::NotificationManager::popupCountChanged, m_shutdown,
            &ShutdownController::notificationCountChanged);
    // The first argument makes this object the bridge's host: hostClosing, hostCaption and
    // hostPageUrl below answer it.
    m_bridge = new notify::NoticeBridge(this, m_notifications, this);
}

// Makes the objects around the browser but no page yet. What needs a page is attached in
// browserCreated, so nothing here may ask for mainPage.
void ProgramParts::buildBrowser()
{
    const auto statusText = [this](const QString &text) { showStatusText(text); };
    QWidget *window = m_widgets.window;
    m_mediaPrompts = new prompts::MediaPrompts(this, statusText, window);
    // The user's client certificates: the engine offers only those in the profile's store.
    m_certificatePrompts = new prompts::CertificatePrompts(m_runtime->profile(), window, this);
    m_certificatePrompts->loadCertificateFolder(prompts::CertificatePrompts::defaultCertificateFolder());
    m_fileDialogs = new prompts::FileDialogs(window, this);
    new prompts::SignInPrompts(m_runtime->profile(), window, this);
    m_downloads =
        new downloads::DownloadDispatcher(m_runtime->profile(), window, statusText,
                                          browser::Runtime::cacheDirectory() + QStringLiteral("/downloads"), this);
    m_router = new windows::ChildWindowRouter(this, this);

    m_mainBrowser = new browser::Browser(m_runtime->profile(), this);
    // These signals report back to the shutdown, which starts the matching steps through
    // askPagesToClose and closeBrowsers below.
    connect(m_mainBrowser, &browser::Browser::allBrowsersClosed, m_shutdown, &ShutdownController::browsersClosed);
    connect(m_mainBrowser, &browser::Browser::pagesMayClose, m_shutdown, &ShutdownController::pagesMayClose);
    connect(m_mainBrowser, &browser::Browser::pageStays, m_shutdown, &ShutdownController::pageStays);
    // The question is the user's to answer: the window comes forward with it.
    connect(m_mainBrowser, &browser::Browser::leaveQuestionAsked, this, &ProgramParts::showProgram);
    // The bridge, the media prompts and the main browser must all exist by now, as the routing's
    // constructor uses each of them.
    m_routing = new NoticeRouting(m_homeUrl,
                                  {.runtime = m_runtime,
                                   .browser = m_mainBrowser,
                                   .mediaPrompts = m_mediaPrompts,
                                   .bridge = m_bridge,
                                   .window = m_widgets.window},
                                  this);
    connect(&settings::Store::program(), &settings::Store::changed, m_routing, [this](settings::Setting setting) {
        if (setting == settings::Setting::NoticeSources) m_routing->applySettings();
    });
    // The routing connected to this signal first, in its constructor, and Qt calls slots in the
    // order of their connection; the frames of the page are therefore watched before
    // browserCreated runs.
    connect(m_mainBrowser, &browser::Browser::afterCreated, this, &ProgramParts::browserCreated);
    // A plain window's progress shows in the status bar; its other texts do not.
    connect(m_mainBrowser, &browser::Browser::adoptedPageProgress, this,
            [this](int percent) { setPanel(0, navigation::LoadStatus::progressText(percent / 100.0)); });
}

void ProgramParts::buildTools()
{
    tools::Host toolsHost;
    toolsHost.browser = m_mainBrowser;
    toolsHost.channel = m_runtime->devTools();
    toolsHost.window = m_widgets.window;
    toolsHost.splitter = m_widgets.splitter;
    // Both functions go to the dispatcher at each call, so the tools keep no copy of the downloads
    // switch that could fall out of step.
    toolsHost.downloadsAllowed = [this] { return m_downloads->allowDownloads(); };
    toolsHost.toggleDownloads = [this] { m_downloads->toggleAllowDownloads(); };
    toolsHost.profile = m_runtime->profile();
    toolsHost.interceptor = m_runtime->requestInterceptor();
    toolsHost.statusText = [this](const QString &text) { showStatusText(text); };
    toolsHost.setPanel = [this](int panel, const QString &text) { setPanel(panel, text); };
    toolsHost.closing = [this] { return m_shutdown->closingBrowsers(); };
    toolsHost.addressText = [this] { return m_widgets.navigationBar->addressText(); };
    m_browserTools = new tools::BrowserTools(toolsHost, this);
    connect(m_widgets.navigationBar, &navigation::NavigationBar::toolsRequested, this,
            [this](QPushButton *button) { m_browserTools->toolMenu()->popup(button); });
    // Without the developer tools, no button for their menu.
    QPushButton *toolsButton = m_widgets.navigationBar->button(navigation::NavigationBar::Button::Tools);
    // The signal connected next tells only of later changes, so the state at the start has to be
    // set by hand.
    toolsButton->setVisible(m_browserTools->isEnabled());
    connect(m_browserTools, &tools::BrowserTools::enabledChanged, toolsButton, &QWidget::setVisible);
}

void ProgramParts::buildTray()
{
    m_trayHosts = m_desktop.createTrayHostWatch(this);
    m_tray = new Tray(this);
    connect(m_tray, &Tray::showChosen, this, &ProgramParts::showProgram);
    connect(m_tray, &Tray::settingsChosen, this, &ProgramParts::openSettingsDialog);
    // The tray's "Kapat": the pages may keep the program (an unsent reply).
    connect(m_tray, &Tray::exitChosen, m_shutdown, &ShutdownController::requestClose);
    // A window hidden in a tray that went would have no way back but a second start.
    connect(m_trayHosts, &platform::TrayHostWatch::availableChanged, this, [this](bool available) {
        // Only a window that is out of sight is brought back, and not while the program is ending.
        // It returns minimized, so it gets its place in the task bar without covering the
        // operator's work.
        if (!available && !m_widgets.window->isVisible() && !m_shutdown->exitRequested())
            m_widgets.window->showMinimized();
    });
}

void ProgramParts::wireMissedNotices()
{
    m_missed = new notify::MissedNotices(m_desktop, m_widgets.window, this);
    connect(m_bridge, &notify::NoticeBridge::noticeShown, m_missed, &notify::MissedNotices::add);
    connect(m_notifications, &notify::NotificationManager::popupClicked, m_missed,
            [this](QObject *, const QString &id) { m_missed->clicked(id); });
    // The page's own unread count, from its badge or its title.
    const auto pageCount = [this] {
        // Either signal reads both the badge and the title anew, since pageCount works the number
        // out from the two together.
        m_tray->setPageCount(TrayBadge::pageCount(m_mainBrowser->appBadge(), m_mainBrowser->title()));
    };
    connect(m_mainBrowser, &browser::Browser::titleChanged, m_tray, pageCount);
    connect(m_mainBrowser, &browser::Browser::appBadgeChanged, m_tray, pageCount);
    // The count and the labels are taken from the list in one go, so the tray's number and its
    // menu entries agree.
    connect(m_missed, &notify::MissedNotices::listChanged, this, [this] {
        m_tray->setMissedCount(m_missed->count());
        m_tray->setRecentNotices(m_missed->labels());
    });
    connect(m_bridge, &notify::NoticeBridge::noticeClicked, m_routing, &NoticeRouting::deliverClick);
    connect(m_tray, &Tray::recentNoticeChosen, this, [this](int index) {
        // The index belongs to the menu as last filled. One outside the present list is ignored:
        // with three notices, 0 to 2 are taken and -1 or 3 are dropped.
        if (index < 0 || index >= m_missed->recent().size()) return;
        // A copy rather than a reference, because showProgram and clicked both act on the missed
        // list before deliverClick uses the notice.
        const notify::ShownNotice notice = m_missed->recent().at(index);
        showProgram();
        m_missed->clicked(notice.id);
        m_routing->deliverClick(notice);
    });
}

void ProgramParts::wireRecovery()
{
    navigation::RendererRecovery::Host host;
    // Recovery asks exitRequested, so it can tell a renderer that goes while the program is ending
    // from one that failed.
    host.closing = [this] { return m_shutdown->exitRequested(); };
    m_recovery = new navigation::RendererRecovery(host, this);
    connect(m_recovery, &navigation::RendererRecovery::pageRestored, this,
            [this](navigation::RendererRecovery::Role role, browser::RendererExit exit) {
                // The role given to watch picks the wording: browserCreated gives MainPage,
                // watchRenderer gives Window. Each of the four cases has its own id, so a window's
                // message does not share one with the main page's.
                const bool main = role == navigation::RendererRecovery::Role::MainPage;
                if (exit == browser::RendererExit::Unresponsive)
                    tell(main ? tr("Sayfa yanıt vermediği için yeniden yüklendi.")
                              : tr("Bir pencerenin sayfası yanıt vermediği için yeniden yüklendi."),
                         main ? QStringLiteral("velmora-page-unresponsive")
                              : QStringLiteral("velmora-window-unresponsive"));
                else
                    tell(main ? tr("Sayfa beklenmedik biçimde kapandı ve yeniden yüklendi.")
                              : tr("Bir pencerenin sayfası beklenmedik biçimde kapandı ve yeniden yüklendi."),
                         main ? QStringLiteral("velmora-page-restarted") : QStringLiteral("velmora-window-restarted"));
            });
    // Both signals end in a restart of the whole program. Should both come, the second finds the
    // exit already requested and restartProgram returns at once.
    connect(m_recovery, &navigation::RendererRecovery::unrecoverable, this, &ProgramParts::restartProgram);
    connect(m_runtime->devTools(), &browser::DevToolsChannel::unrecoverable, this, &ProgramParts::restartProgram);
}

void ProgramParts::wireHeapTrim()
{
    using namespace std::chrono_literals;
    m_heapTrim = new platform::HeapTrim(5s, this);
    // Activity is reported at the end of a load and, below, when the last pop-up has gone; the
    // start of a load or a drop from three pop-ups to two reports nothing.
    connect(m_loadStatus, &navigation::LoadStatus::navigationStateChanged, m_heapTrim,
            [this](bool, bool, bool loading) {
                if (!loading) m_heapTrim->activity();
            });
    connect(m_notifications, &notify::NotificationManager::popupCountChanged, m_heapTrim, [this](int count) {
        if (count == 0) m_heapTrim->activity();
    });
}

void ProgramParts::startBrowser()
{
    // Set ahead of createBrowser, which is given the home address, so that the rule is in place
    // before the page is made.
    m_mainBrowser->setWebRtcPublicInterfacesOnly(true);
    if (m_browserHost) m_mainBrowser->createBrowser(m_browserHost, m_homeUrl);
}

// Runs on the browser's afterCreated signal, when mainPage can be asked for. A new part that works
// on the main page is attached here; one that should serve plain windows too belongs in adoptPage
// as well.
void ProgramParts::browserCreated()
{
    QWebEnginePage *page = m_mainBrowser->mainPage();
    m_mediaPrompts->attach(page);
    m_certificatePrompts->attach(page);
    m_fileDialogs->attach(page);
    // Sub-frame load ends and failures come through the DevTools channel.
    m_loadStatus->attach(page, m_runtime->devTools());
    m_browserTools->attach(page);
    m_downloads->attachMainPage(page);
    m_recovery->watch(m_mainBrowser->mainBrowserPage(), navigation::RendererRecovery::Role::MainPage);
    // Queued, so the rest of the start runs from the event loop, after this method and the
    // signal's other slots have returned.
    QMetaObject::invokeMethod(this, &ProgramParts::finishBrowserCreation, Qt::QueuedConnection);
}

void ProgramParts::finishBrowserCreation()
{
    // The first spare child window is made here, once the browser exists.
    if (QWebEnginePage *page = m_mainBrowser->mainPage()) m_router->attachMainPage(page);
    // The bar is enabled only here, once the parts have been attached to the page its buttons act
    // on.
    m_widgets.navigationBar->setEnabled(true);
    // A restart state is present when this process took over from an earlier one; the operator is
    // then told why. Every reason other than Unresponsive gets the second text.
    if (ProgramRestart::current()) {
        const bool unresponsive = ProgramRestart::current()->reason == ProgramRestart::Reason::Unresponsive;
        tell(unresponsive ? tr("Program yanıt vermediği için yeniden başlatıldı.")
                          : tr("Tarayıcı sayfayı geri getiremediği için Velmora Alarm yeniden başlatıldı."),
             QStringLiteral("velmora-program-restarted"));
    }
}

void ProgramParts::restartProgram()
{
    // An end already under way goes first, whether it is an exit or an earlier restart.
    if (m_shutdown->exitRequested()) return;
    // The decision rests on the state this process was started with, whether the window is out of
    // sight, and the present time in seconds. An empty result means that no further restart is to
    // be made.
    const std::optional<ProgramRestart::State> next = ProgramRestart::next(
        ProgramRestart::current(), !m_widgets.window->isVisible(), QDateTime::currentSecsSinceEpoch());
    // The message is given 300000 ms, which is five minutes, and the program goes on running.
    if (!next) {
        // Restarting again and again would not help: the operator hears of it instead.
        tell(tr("Sayfa yeniden yüklenemiyor. Lütfen Velmora Alarm'ı kapatıp yeniden açın."),
             QStringLiteral("velmora-restart-failed"), 300000);
        return;
    }
    m_shutdown->requestRestart();
    // The state is kept only if the shutdown took up the request; otherwise a later end of the
    // program could be mistaken for a restart.
    if (m_shutdown->restartRequested()) m_restartState = next;
}

std::optional<ProgramRestart::State> ProgramParts::restartState() const
{
    // Called off when the user or the session asked for the end meanwhile.
    return m_shutdown->restartRequested() ? m_restartState : std::nullopt;
}

// The program's own messages go through the same bridge as the pages' notices, so buildNotices
// must have run before the first call.
void ProgramParts::tell(const QString &text, const QString &id, int displayMs)
{
    m_bridge->notify({.title = QStringLiteral("Velmora Alarm"), .text = text, .id = id, .displayMs = displayMs});
}

void ProgramParts::setPanel(int panel, const QString &text)
{
    // A panel number outside the array is ignored, as is a panel without a label. The sign is
    // checked first because the cast to size_t would turn -1 into a huge index.
    if (panel >= 0 && panel < int(m_widgets.statusPanels.size()))
        if (QLabel *label = m_widgets.statusPanels[size_t(panel)]) label->setText(text);
}

// Texts from the prompts, the downloads and the tools all come through here to LoadStatus, rather
// than straight to a panel, so that one object handles them along with the load's own texts.
void ProgramParts::showStatusText(const QString &text)
{
    m_loadStatus->showStatusText(text);
}

void ProgramParts::showProgram()
{
    QMainWindow *window = m_widgets.window;
    if (!window->isVisible() || window->isMinimized()) {
        // Read before show and used after it: a window that was minimized comes back maximized,
        // while one that was only hidden comes back as it was.
        const bool minimized = window->isMinimized();
        window->show();
        if (minimized) window->showMaximized();
    }
    // An open dialog of the program comes to the front in its place.
    QWidget *front = QApplication::activeModalWidget();
    // A dialog that is hidden or disabled could not take the operator's input, so the window is
    // brought forward instead.
    if (!front || !front->isVisible() || !front->isEnabled()) front = window;
    m_desktop.bringForward(front);
    // Every way of the program's own brings the window forward through here; the window manager's
    // ways are seen by the window's activation.
    if (m_missed) m_missed->seen();
}

void ProgramParts::openSettingsDialog()
{
    m_settings->openDialog();
}

void ProgramParts::windowCloseRequested()
{
    // On a false answer the window is left as it is. Otherwise it is only put out of sight, and
    // the program keeps running.
    if (!m_shutdown->windowCloseRequested()) return;
    // Without a tray the task bar is the way back.
    if (m_trayHosts->available())
        m_widgets.window->hide();
    else
        m_widgets.window->showMinimized();
}

// Called after the event loop has ended and before the profile goes. The main browser is gone
// afterwards, so methods that may still be called must check for it.
void ProgramParts::releaseBrowsers()
{
    // Objects handed to deleteLater are freed now, for all receivers, as no event loop is left to
    // do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The member is null before the destructor starts, so a call that comes back during the delete
    // finds no browser rather than one half destroyed.
    delete std::exchange(m_mainBrowser, nullptr);
    // The web notifications belong to the profile, which goes next.
    m_routing->releaseWebNotifications();
}

// The notice bridge's questions.

bool ProgramParts::hostClosing() const
{
    return m_shutdown->exitRequested();
}

QString ProgramParts::hostCaption() const
{
    return m_widgets.window->windowTitle();
}

QUrl ProgramParts::hostPageUrl() const
{
    // Empty once releaseBrowsers has run.
    return m_mainBrowser ? m_mainBrowser->visibleUrl() : QUrl();
}

// The child windows' questions.

QWidget *ProgramParts::window()
{
    return m_widgets.window;
}

QSize ProgramParts::clientSize() const
{
    return m_widgets.window->size();
}

QWebEngineProfile *ProgramParts::profile() const
{
    return m_runtime->profile();
}

bool ProgramParts::closing() const
{
    // Follows closingBrowsers, while closingChildren follows exitRequested. The router gets two
    // answers from two states of the shutdown, so one cannot stand in for the other.
    return m_shutdown->closingBrowsers();
}

bool ProgramParts::closingChildren() const
{
    return m_shutdown->exitRequested();
}

void ProgramParts::childWindowGone()
{
    // Passed on to the shutdown, which can read the number of windows left through
    // childWindowCount.
    m_shutdown->childWindowGone();
}

// Needs the main browser, so it must not be called after releaseBrowsers. The load status, the
// tools and the main page's download handling are not attached to such a page.
void ProgramParts::adoptPage(browser::BrowserPage *page)
{
    // A page of the main component in a plain window of its own: its console messages, prompts and
    // file choosers are the main browser's.
    QWebEnginePage *adopted = m_mainBrowser->adoptPage(page);
    // Lets the routing tell which frame of this page wrote a console line, which decides whether
    // the line may raise a notice.
    m_routing->watch(adopted);
    // Takes the page as it was passed in, not the adopted one, and gives it the Window role, so a
    // failure is reported as a window's.
    watchRenderer(page);
    m_mediaPrompts->attach(adopted);
    m_certificatePrompts->attach(adopted);
    m_fileDialogs->attach(adopted);
}

void ProgramParts::watchRenderer(browser::BrowserPage *page)
{
    m_recovery->watch(page, navigation::RendererRecovery::Role::Window);
}

// The shutdown's steps.

bool ProgramParts::askPagesToClose()
{
    // False also when the browser is gone, as there is then no page to ask.
    return m_mainBrowser && m_mainBrowser->askPagesToClose();
}

int ProgramParts::childWindowCount() const
{
    return m_router->childCount();
}

void ProgramParts::closeChildWindows()
{
    m_router->closeChildren();
}

void ProgramParts::closeDevToolsPanel()
{
    // Checked first, so that a panel that is not open gets no close call.
    if (m_browserTools->panel()->isOpen()) m_browserTools->panel()->close();
}

// True means that closing has been started, not that it is done: the end is reported by
// allBrowsersClosed, connected in buildBrowser. False means there was no browser, so no such
// signal will come and the caller must not wait for it.
bool ProgramParts::closeBrowsers()
{
    if (!m_mainBrowser) return false;
    m_mainBrowser->closeAllBrowsers();
    return true;
}

void ProgramParts::hideWindow()
{
    m_widgets.window->hide();
}

int ProgramParts::notificationCount() const
{
    return m_notifications->popupCount();
}

void ProgramParts::clearNotificationQueue()
{
    m_notifications->clearQueue();
}

void ProgramParts::quit()
{
    // Only tells the event loop to end, with code 0. The browsers are freed afterwards, through
    // releaseBrowsers.
    QCoreApplication::exit(0);
}

} // namespace app
