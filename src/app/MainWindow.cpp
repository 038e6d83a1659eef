#include "app/MainWindow.h"

#include "app/SettingsController.h"
#include "app/Version.h"
#include "browser/Browser.h"
#include "browser/DevToolsChannel.h"
#include "browser/Runtime.h"
#include "browser/WebNotifications.h"
#include "downloads/DownloadDispatcher.h"
#include "navigation/LoadRetry.h"
#include "navigation/LoadStatus.h"
#include "navigation/NavigationBar.h"
#include "navigation/RendererRecovery.h"
#include "notify/MissedNotices.h"
#include "notify/NotificationManager.h"
#include "platform/Desktop.h"
#include "platform/GlobalHotKey.h"
#include "platform/Locale.h"
#include "platform/NetworkReachability.h"
#include "platform/SessionEnd.h"
#include "platform/SystemResume.h"
#include "prompts/CertificatePrompts.h"
#include "prompts/FileDialogs.h"
#include "prompts/MediaPrompts.h"
#include "tools/BrowserTools.h"
#include "tools/ToolMenu.h"
#include "tools/devtools/DevToolsPanel.h"
#include "windows/ChildWindowRouter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace app {

namespace {
// The window's caption; it never follows the page's title.
QString mainCaption()
{
    return QStringLiteral("Velmora Alarm s") + version();
}
} // namespace

// Console lines of the pages, for whoever turns the category on (QT_LOGGING_RULES).
Q_LOGGING_CATEGORY(lcConsole, "velmora.console", QtWarningMsg)

MainWindow::MainWindow(browser::Runtime *runtime, platform::Desktop &desktop, QWidget *parent)
    : MainWindow(runtime, &desktop, nullptr, parent)
{
}

MainWindow::MainWindow(browser::Runtime *runtime, QWidget *parent)
    : MainWindow(runtime, nullptr, platform::createDesktop(), parent)
{
}

MainWindow::MainWindow(browser::Runtime *runtime, platform::Desktop *desktop, std::unique_ptr<platform::Desktop> own,
                       QWidget *parent)
    : QMainWindow(parent), m_ownDesktop(std::move(own)), m_desktop(desktop ? *desktop : *m_ownDesktop),
      m_runtime(runtime), m_shutdown(new ShutdownController(this, this)),
      m_settings(new SettingsController(m_desktop, this, this)), m_homeUrl(SettingsController::homeAddress())
{
    setWindowTitle(mainCaption());
    // The application's title is "Velmora Alarm" (tray hint, pop-ups). It is not set as Qt's display
    // name, which Qt would append to every window title and so change the caption.
    buildWidgets();

    navigation::LoadStatus::Host statusHost;
    statusHost.setPanel = [this](int panel, const QString &text) {
        if (panel >= 0 && panel < int(m_statusPanels.size())) m_statusPanels[size_t(panel)]->setText(text);
    };
    statusHost.closing = [this] { return m_shutdown->closingBrowsers(); };
    m_loadStatus = new navigation::LoadStatus(statusHost, this);
    m_navigationBar->follow(m_loadStatus);
    // A help-desk that cannot be reached (the network not up yet, the server restarting) is tried again
    // by itself, and at once when the network comes back or the machine wakes up.
    auto *retry = new navigation::LoadRetry([this] { return m_shutdown->exitRequested(); }, {}, this);
    m_loadStatus->setRetry(retry);
    connect(new platform::NetworkReachability(this), &platform::NetworkReachability::networkBack, retry,
            &navigation::LoadRetry::tryNow);
    connect(new platform::SystemResume(this), &platform::SystemResume::resumed, retry, &navigation::LoadRetry::tryNow);

    m_notifications = new notify::NotificationManager(m_desktop, this);
    m_notifications->setPopupWidth(250);
    m_notifications->setPopupHeight(150);
    m_notifications->setStartColor(15921131);
    m_notifications->setEndColor(4564776);
    connect(m_notifications, &notify::NotificationManager::popupCountChanged, m_shutdown,
            &ShutdownController::notificationCountChanged);
    m_bridge = new notify::NoticeBridge(this, m_notifications, this);

    const auto statusText = [this](const QString &text) { showStatusText(text); };
    m_mediaPrompts = new prompts::MediaPrompts(this, statusText, this);
    // The user's client certificates: the engine offers only those in the profile's store.
    m_certificatePrompts = new prompts::CertificatePrompts(m_runtime->profile(), this, this);
    m_certificatePrompts->loadCertificateFolder(prompts::CertificatePrompts::defaultCertificateFolder());
    m_fileDialogs = new prompts::FileDialogs(this, this);
    m_downloads =
        new downloads::DownloadDispatcher(m_runtime->profile(), this, statusText,
                                          browser::Runtime::cacheDirectory() + QStringLiteral("/downloads"), this);
    m_router = new windows::ChildWindowRouter(this, this);

    m_browser = new browser::Browser(m_runtime->profile(), this);
    connect(m_browser, &browser::Browser::afterCreated, this, &MainWindow::onBrowserCreated);
    connect(m_browser, &browser::Browser::allBrowsersClosed, m_shutdown, &ShutdownController::browsersClosed);
    connect(m_browser, &browser::Browser::consoleMessage, this,
            [this](int, const QString &message, int, const QString &) {
                qCDebug(lcConsole).noquote() << "console:" << message;
                // The media watcher's reports are the program's own, not the page's.
                if (m_mediaPrompts->consoleMessage(message)) return;
                m_bridge->onConsoleMessage(message, m_browser->consoleDocument());
            });
    connect(m_browser, &browser::Browser::titleChanged, this, [this] {
        if (windowTitle() != mainCaption()) setWindowTitle(mainCaption());
    });
    // A plain window's progress shows in the status bar; its other texts do not.
    connect(m_browser, &browser::Browser::adoptedPageProgress, this,
            [this](int percent) { m_statusPanels[0]->setText(navigation::LoadStatus::progressText(percent / 100.0)); });

    tools::Host toolsHost;
    toolsHost.browser = m_browser;
    toolsHost.channel = m_runtime->devTools();
    toolsHost.window = this;
    toolsHost.splitter = m_splitter;
    toolsHost.downloadsAllowed = [this] { return m_downloads->allowDownloads(); };
    toolsHost.toggleDownloads = [this] { m_downloads->toggleAllowDownloads(); };
    toolsHost.profile = m_runtime->profile();
    toolsHost.interceptor = m_runtime->requestInterceptor();
    toolsHost.statusText = statusText;
    toolsHost.setPanel = statusHost.setPanel;
    toolsHost.closing = [this] { return m_shutdown->closingBrowsers(); };
    toolsHost.addressText = [this] { return m_navigationBar->addressText(); };
    m_tools = new tools::BrowserTools(toolsHost, this);
    connect(m_navigationBar, &navigation::NavigationBar::toolsRequested, this,
            [this](QPushButton *button) { m_tools->toolMenu()->popup(button); });

    connect(m_settings, &SettingsController::hotKeyPressed, this, &MainWindow::showProgram);
    // A desktop that cannot bind the hot key at all is told of once, rather than leaving the key dead.
    connect(m_settings->hotKey(), &platform::GlobalHotKey::unavailable, this, [this](const QString &why) {
        m_bridge->notify({.title = QStringLiteral("Velmora Alarm"),
                          .text = why,
                          .id = QStringLiteral("(hot key)"),
                          .displayMs = 15000});
    });
    m_settings->start();
    m_tray = new Tray(this, this);
    wireMissedNotices();
    wireRecovery();
    setWindowIcon(Tray::programIcon());
    QApplication::setWindowIcon(Tray::programIcon());

    m_sessionEnd = m_desktop.createSessionEnd(this);
    connect(m_sessionEnd, &platform::SessionEnd::endRequested, m_shutdown, &ShutdownController::requestExit);
    m_sessionEnd->holdShutdownDelay(QStringLiteral("Velmora Alarm"), QStringLiteral("Velmora Alarm kapatılıyor..."));

    m_runtime->setLanguage(platform::userLocaleName());
    m_runtime->announceProgram(version());
}

void MainWindow::wireMissedNotices()
{
    m_mediaPrompts->setNotificationOrigin(m_homeUrl);
    m_webNotifications = new browser::WebNotifications(m_runtime->profile(), this);
    connect(m_webNotifications, &browser::WebNotifications::shown, m_bridge, &notify::NoticeBridge::onWebNotification);
    connect(m_webNotifications, &browser::WebNotifications::closed, m_bridge,
            &notify::NoticeBridge::onWebNotificationClosed);

    m_missed = new notify::MissedNotices(m_desktop, this, this);
    connect(m_bridge, &notify::NoticeBridge::noticeShown, m_missed, &notify::MissedNotices::add);
    connect(m_notifications, &notify::NotificationManager::popupClicked, m_missed,
            [this](QObject *, const QString &id) { m_missed->clicked(id); });
    connect(m_missed, &notify::MissedNotices::changed, this, [this] {
        m_tray->setMissedCount(m_missed->count());
        m_tray->setRecentNotices(m_missed->labels());
    });
    connect(m_bridge, &notify::NoticeBridge::noticeClicked, this, &MainWindow::deliverNoticeClick);
    connect(m_tray, &Tray::recentNoticeChosen, this, [this](int index) {
        if (index < 0 || index >= m_missed->recent().size()) return;
        const notify::ShownNotice notice = m_missed->recent().at(index);
        showProgram();
        deliverNoticeClick(notice);
    });
}

void MainWindow::wireRecovery()
{
    navigation::RendererRecovery::Host host;
    host.closing = [this] { return m_shutdown->exitRequested(); };
    m_recovery = new navigation::RendererRecovery(host, this);
    connect(
        m_recovery, &navigation::RendererRecovery::pageRestored, this, [this](navigation::RendererRecovery::Role role) {
            const bool main = role == navigation::RendererRecovery::Role::MainPage;
            m_bridge->notify(
                {.title = QStringLiteral("Velmora Alarm"),
                 .text =
                     main ? QStringLiteral("Sayfa beklenmedik biçimde kapandı ve yeniden yüklendi.")
                          : QStringLiteral("Bir pencerenin sayfası beklenmedik biçimde kapandı ve yeniden yüklendi."),
                 .id = main ? QStringLiteral("velmora-page-restarted") : QStringLiteral("velmora-window-restarted"),
                 .displayMs = 15000});
        });
    connect(m_recovery, &navigation::RendererRecovery::unrecoverable, this, &MainWindow::restartProgram);
    connect(m_runtime->devTools(), &browser::DevToolsChannel::unrecoverable, this, &MainWindow::restartProgram);
}

void MainWindow::restartProgram()
{
    if (m_shutdown->exitRequested()) return;
    const std::optional<ProgramRestart::State> next =
        ProgramRestart::next(ProgramRestart::current(), !isVisible(), QDateTime::currentSecsSinceEpoch());
    if (!next) {
        // Restarting again and again would not help: the operator hears of it instead.
        m_bridge->notify(
            {.title = QStringLiteral("Velmora Alarm"),
             .text = QStringLiteral("Sayfa yeniden yüklenemiyor. Lütfen Velmora Alarm'ı kapatıp yeniden açın."),
             .id = QStringLiteral("velmora-restart-failed"),
             .displayMs = 300000});
        return;
    }
    m_shutdown->requestRestart();
    if (m_shutdown->restartRequested()) m_restartState = next;
}

std::optional<ProgramRestart::State> MainWindow::restartState() const
{
    // Called off when the user or the session asked for the end meanwhile.
    return m_shutdown->restartRequested() ? m_restartState : std::nullopt;
}

void MainWindow::watchRenderer(browser::BrowserPage *page)
{
    if (m_recovery) m_recovery->watch(page, navigation::RendererRecovery::Role::Window);
}

void MainWindow::deliverNoticeClick(const notify::ShownNotice &notice)
{
    if (notice.webNotification) {
        if (m_webNotifications) m_webNotifications->click(notice.webNotification);
    } else if (m_browser)
        m_browser->dispatchNoticeClick(notice.clickDetail, notice.document);
}

MainWindow::~MainWindow()
{
    m_certificatePrompts->clearCertificates();
    m_sessionEnd->releaseShutdownDelay();
}

void MainWindow::buildWidgets()
{
    // Client area 1180 x 711, centred, maximised when shown. Un-maximised it stays within the work area
    // of a small screen: the size leaves room for the window manager's frame, which is known only once
    // the window is shown, and the frame's corner is never above or left of the work area.
    QSize size(1180, 711);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const QMargins frameAllowance(8, 40, 8, 8);
        size = size.boundedTo(area.size().shrunkBy(frameAllowance)).expandedTo(QSize(1, 1));
        resize(size);
        const QSize outer = size.grownBy(frameAllowance);
        move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
             area.y() + std::max(0, (area.height() - outer.height()) / 2));
    } else {
        resize(size);
    }

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_navigationBar = new navigation::NavigationBar(SettingsController::defaultHomeAddress(), central);
    m_navigationBar->setVisible(false);
    m_navigationBar->setEnabled(false);
    layout->addWidget(m_navigationBar);
    m_browserHost = new QWidget(central);
    m_browserHost->setObjectName(QStringLiteral("browserHost"));
    auto *hostLayout = new QVBoxLayout(m_browserHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    // The DevTools panel docks at the right of the page.
    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->addWidget(m_browserHost);
    layout->addWidget(m_splitter, 1);
    setCentralWidget(central);

    const int widths[] = {100, 500, 100, 100, 50};
    for (size_t i = 0; i < m_statusPanels.size(); ++i) {
        m_statusPanels[i] = new QLabel(this);
        m_statusPanels[i]->setFixedWidth(widths[i]);
        statusBar()->addWidget(m_statusPanels[i], i == m_statusPanels.size() - 1 ? 1 : 0);
    }
    statusBar()->setFixedHeight(19);
    statusBar()->setVisible(false);

    createCaptionButtons();
    // The window manager owns the window menu: the settings dialog has a key of its own instead.
    auto *settingsKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    settingsKey->setContext(Qt::WindowShortcut);
    connect(settingsKey, &QShortcut::activated, this, &MainWindow::openSettingsDialog);
}

void MainWindow::createCaptionButtons()
{
    // The window manager draws the title bar; the buttons sit in a row right below it, on the
    // right, where the title bar would hold them.
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("CaptionButtons"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->toggleViewAction()->setVisible(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    auto *spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    const struct {
        const char16_t *caption;
        int width;
        std::function<void()> click;
    } buttons[] = {{u"Ana Sayfa", 75, [this] { m_browser->load(m_homeUrl); }},
                   {u"Geri", 50, [this] { m_browser->goBack(); }},
                   {u"İleri", 50, [this] { m_browser->goForward(); }}};
    for (const auto &b : buttons) {
        auto *button = new QToolButton(bar);
        button->setText(QString::fromUtf16(b.caption));
        button->setObjectName(QString::fromUtf16(b.caption));
        button->setFixedWidth(b.width);
        button->setFont(font);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, b.click);
        bar->addWidget(button);
    }
    addToolBar(Qt::TopToolBarArea, bar);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous()) return;
    showStatusText(QStringLiteral("Initializing browser. Please wait..."));
    m_browser->setWebRtcPublicInterfacesOnly(true);
    // On a later showing the browser exists already and nothing more happens.
    if (m_browserHost) m_browser->createBrowser(m_browserHost, m_homeUrl);
    // The page's view makes Qt create the native window anew for GPU drawing, and the new one starts
    // without the state asked for (maximised): it is handed on again.
    const Qt::WindowStates wanted = windowState() & ~Qt::WindowActive;
    if (QWindow *window = windowHandle(); window && window->windowStates() != wanted) window->setWindowStates(wanted);
}

void MainWindow::onBrowserCreated()
{
    QWebEnginePage *page = m_browser->mainPage();
    m_mediaPrompts->attach(page);
    m_certificatePrompts->attach(page);
    m_fileDialogs->attach(page);
    // Sub-frame load ends and failures come through the DevTools channel.
    m_loadStatus->attach(page, m_runtime->devTools());
    m_tools->attach(page);
    m_downloads->attachMainPage(page);
    m_recovery->watch(m_browser->mainBrowserPage(), navigation::RendererRecovery::Role::MainPage);
    QMetaObject::invokeMethod(this, &MainWindow::finishBrowserCreation, Qt::QueuedConnection);
}

void MainWindow::finishBrowserCreation()
{
    // The first spare child window is made here, once the browser exists.
    if (QWebEnginePage *page = m_browser->mainPage()) m_router->attachMainPage(page);
    m_navigationBar->setEnabled(true);
    if (ProgramRestart::current())
        m_bridge->notify(
            {.title = QStringLiteral("Velmora Alarm"),
             .text = QStringLiteral("Tarayıcı sayfayı geri getiremediği için Velmora Alarm yeniden başlatıldı."),
             .id = QStringLiteral("velmora-program-restarted"),
             .displayMs = 15000});
}

void MainWindow::startInTray()
{
    // Maximised when it is shown later, as after a normal start.
    setWindowState(windowState() | Qt::WindowMaximized);
    m_browser->setWebRtcPublicInterfacesOnly(true);
    if (m_browserHost) m_browser->createBrowser(m_browserHost, m_homeUrl);
}

void MainWindow::showProgram()
{
    if (!isVisible() || isMinimized()) {
        const bool minimized = isMinimized();
        show();
        if (minimized) showMaximized();
    }
    // An open dialog of the program comes to the front in its place.
    QWidget *front = QApplication::activeModalWidget();
    if (!front || !front->isVisible() || !front->isEnabled()) front = this;
    front->raise();
    front->activateWindow();
    // Every way of the program's own brings the window forward through here; the window manager's
    // ways are seen by the window's activation.
    if (m_missed) m_missed->seen();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The window goes only with the application, at the end of the shutdown.
    event->ignore();
    if (m_shutdown->windowCloseRequested()) hide();
}

void MainWindow::releaseBrowsers()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_browser;
    m_browser = nullptr;
    // The web notifications belong to the profile, which goes next.
    delete m_webNotifications;
    m_webNotifications = nullptr;
}

bool MainWindow::hostClosing() const
{
    return m_shutdown->exitRequested();
}

QUrl MainWindow::hostPageUrl() const
{
    return m_browser ? m_browser->visibleUrl() : QUrl();
}

void MainWindow::openSettingsDialog()
{
    m_settings->openDialog();
}

void MainWindow::requestExit()
{
    m_shutdown->requestExit();
}

QWebEngineProfile *MainWindow::profile() const
{
    return m_runtime->profile();
}

bool MainWindow::closing() const
{
    return m_shutdown->closingBrowsers();
}

bool MainWindow::closingChildren() const
{
    return m_shutdown->exitRequested();
}

void MainWindow::childWindowGone()
{
    m_shutdown->childWindowGone();
}

void MainWindow::showStatusText(const QString &text)
{
    m_loadStatus->showStatusText(text);
}

void MainWindow::adoptPage(browser::BrowserPage *page)
{
    // A page of the main component in a plain window of its own: its console messages, prompts and
    // file choosers are the main browser's.
    QWebEnginePage *adopted = m_browser->adoptPage(page);
    watchRenderer(page);
    m_mediaPrompts->attach(adopted);
    m_certificatePrompts->attach(adopted);
    m_fileDialogs->attach(adopted);
}

int MainWindow::childWindowCount() const
{
    return m_router->childCount();
}

void MainWindow::closeChildWindows()
{
    m_router->closeChildren();
}

void MainWindow::closeDevToolsPanel()
{
    if (m_tools->panel()->isOpen()) m_tools->panel()->close();
}

bool MainWindow::closeBrowsers()
{
    if (!m_browser) return false;
    m_browser->closeAllBrowsers();
    return true;
}

int MainWindow::notificationCount() const
{
    return m_notifications->popupCount();
}

void MainWindow::clearNotificationQueue()
{
    m_notifications->clearQueue();
}

void MainWindow::quit()
{
    QCoreApplication::exit(0);
}

} // namespace app
