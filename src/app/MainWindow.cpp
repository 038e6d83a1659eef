#include "app/MainWindow.h"

#include "app/ProgramParts.h"
#include "app/SettingsController.h"
#include "app/ShutdownController.h"
#include "app/Version.h"
#include "browser/Browser.h"
#include "browser/Runtime.h"
#include "navigation/LoadStatus.h"
#include "navigation/NavigationBar.h"
#include "notify/MissedNotices.h"
#include "notify/NotificationManager.h"
#include "platform/Desktop.h"
#include "platform/TrayHostWatch.h"
#include "tools/BrowserTools.h"
#include "tools/devtools/DevToolsPanel.h"
#include "windows/ChildWindowRouter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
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
      m_runtime(runtime)
{
    setWindowTitle(mainCaption());
    // The application's title is "Velmora Alarm" (tray hint, pop-ups). It is not set as Qt's display
    // name, which Qt would append to every window title and so change the caption.
    buildWidgets();

    ProgramParts::Window window;
    window.widget = this;
    window.noticeHost = this;
    window.trayHost = this;
    window.childHost = this;
    window.shutdownHost = this;
    window.navigationBar = m_navigationBar;
    window.splitter = m_splitter;
    window.setPanel = [this](int panel, const QString &text) {
        if (panel >= 0 && panel < int(m_statusPanels.size())) m_statusPanels[size_t(panel)]->setText(text);
    };
    window.isShown = [this] { return isVisible(); };
    window.showProgram = [this] { showProgram(); };
    m_parts = new ProgramParts(window, m_runtime, m_desktop, this);
    createProgramMenu();
    connect(m_parts->mainBrowser, &browser::Browser::afterCreated, this, [this] { m_parts->browserCreated(); });
    connect(m_parts->mainBrowser, &browser::Browser::titleChanged, this, [this] {
        if (windowTitle() != mainCaption()) setWindowTitle(mainCaption());
    });
    setWindowIcon(Tray::programIcon());
    QApplication::setWindowIcon(Tray::programIcon());
}

void MainWindow::watchRenderer(browser::BrowserPage *page)
{
    m_parts->watchRenderer(page);
}

MainWindow::~MainWindow()
{
    // The widget's own destructor still hides the window, after the desktop that the missed notices ask
    // about it is gone.
    if (m_parts && m_parts->missed) removeEventFilter(m_parts->missed);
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
    } buttons[] = {{u"Ana Sayfa", 75, [this] { m_parts->mainBrowser->load(m_parts->homeUrl); }},
                   {u"Geri", 50, [this] { m_parts->mainBrowser->goBack(); }},
                   {u"İleri", 50, [this] { m_parts->mainBrowser->goForward(); }}};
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
    m_captionBar = bar;
}

void MainWindow::createProgramMenu()
{
    // The tray menu's own actions (and submenus): their entries and states stay one.
    auto *menu = new QMenu(this);
    for (QAction *action : m_parts->tray->menu()->actions())
        if (action != m_parts->tray->showAction()) menu->addAction(action);
    auto *button = new QToolButton(m_captionBar);
    button->setObjectName(QStringLiteral("ProgramMenu"));
    button->setIcon(Tray::programIcon());
    button->setToolTip(QStringLiteral("Velmora Alarm"));
    button->setAccessibleName(QStringLiteral("Velmora Alarm"));
    button->setFixedWidth(30);
    button->setFocusPolicy(Qt::NoFocus);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    m_programMenuButton = m_captionBar->addWidget(button);
    m_programMenuButton->setVisible(!trayAvailable());
    connect(m_parts->trayHosts, &platform::TrayHostWatch::availableChanged, this, &MainWindow::trayAvailabilityChanged);
}

bool MainWindow::trayAvailable() const
{
    return m_parts->trayHosts->available();
}

void MainWindow::trayAvailabilityChanged(bool available)
{
    m_programMenuButton->setVisible(!available);
    // A window hidden in a tray that went would have no way back but a second start.
    if (!available && !isVisible() && !m_parts->shutdown->exitRequested()) showMinimized();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous()) return;
    showStatusText(QStringLiteral("Initializing browser. Please wait..."));
    m_parts->mainBrowser->setWebRtcPublicInterfacesOnly(true);
    // On a later showing the browser exists already and nothing more happens.
    if (m_browserHost) m_parts->mainBrowser->createBrowser(m_browserHost, m_parts->homeUrl);
    // The page's view makes Qt create the native window anew for GPU drawing, and the new one starts
    // without the state asked for (maximised): it is handed on again.
    const Qt::WindowStates wanted = windowState() & ~Qt::WindowActive;
    if (QWindow *window = windowHandle(); window && window->windowStates() != wanted) window->setWindowStates(wanted);
}

void MainWindow::startInTray()
{
    // Maximised when it is shown later, as after a normal start.
    setWindowState(windowState() | Qt::WindowMaximized);
    m_parts->mainBrowser->setWebRtcPublicInterfacesOnly(true);
    if (m_browserHost) m_parts->mainBrowser->createBrowser(m_browserHost, m_parts->homeUrl);
    if (!trayAvailable()) showMinimized();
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
    m_desktop.bringForward(front);
    // Every way of the program's own brings the window forward through here; the window manager's
    // ways are seen by the window's activation.
    if (m_parts->missed) m_parts->missed->seen();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The window goes only with the application, at the end of the shutdown.
    event->ignore();
    if (!m_parts->shutdown->windowCloseRequested()) return;
    // Without a tray the task bar is the way back.
    if (trayAvailable())
        hide();
    else
        showMinimized();
}

void MainWindow::releaseBrowsers()
{
    m_parts->releaseBrowsers();
}

std::optional<ProgramRestart::State> MainWindow::restartState() const
{
    return m_parts->restartState();
}

browser::Browser *MainWindow::mainBrowser() const
{
    return m_parts->mainBrowser;
}

notify::NotificationManager *MainWindow::notificationManager() const
{
    return m_parts->notifications;
}

notify::MissedNotices *MainWindow::missedNotices() const
{
    return m_parts->missed;
}

NoticeAlerts *MainWindow::noticeAlerts() const
{
    return m_parts->alerts;
}

tools::BrowserTools *MainWindow::browserTools() const
{
    return m_parts->browserTools;
}

bool MainWindow::hostClosing() const
{
    return m_parts->shutdown->exitRequested();
}

QUrl MainWindow::hostPageUrl() const
{
    return m_parts->mainBrowser ? m_parts->mainBrowser->visibleUrl() : QUrl();
}

void MainWindow::openSettingsDialog()
{
    m_parts->settingsController->openDialog();
}

void MainWindow::requestExit()
{
    // The tray's "Kapat": the pages may keep the program (an unsent reply).
    m_parts->shutdown->requestClose();
}

QWebEngineProfile *MainWindow::profile() const
{
    return m_runtime->profile();
}

bool MainWindow::closing() const
{
    return m_parts->shutdown->closingBrowsers();
}

bool MainWindow::closingChildren() const
{
    return m_parts->shutdown->exitRequested();
}

void MainWindow::childWindowGone()
{
    m_parts->shutdown->childWindowGone();
}

void MainWindow::showStatusText(const QString &text)
{
    m_parts->loadStatus->showStatusText(text);
}

void MainWindow::adoptPage(browser::BrowserPage *page)
{
    m_parts->adoptPage(page);
}

int MainWindow::childWindowCount() const
{
    return m_parts->router->childCount();
}

void MainWindow::closeChildWindows()
{
    m_parts->router->closeChildren();
}

void MainWindow::closeDevToolsPanel()
{
    if (m_parts->browserTools->panel()->isOpen()) m_parts->browserTools->panel()->close();
}

bool MainWindow::askPagesToClose()
{
    return m_parts->mainBrowser && m_parts->mainBrowser->askPagesToClose();
}

bool MainWindow::closeBrowsers()
{
    if (!m_parts->mainBrowser) return false;
    m_parts->mainBrowser->closeAllBrowsers();
    return true;
}

int MainWindow::notificationCount() const
{
    return m_parts->notifications->popupCount();
}

void MainWindow::clearNotificationQueue()
{
    m_parts->notifications->clearQueue();
}

void MainWindow::quit()
{
    QCoreApplication::exit(0);
}

} // namespace app
