#include "app/MainWindow.h"

#include "app/ProgramParts.h"
#include "app/SettingsController.h"
#include "app/Tray.h"
#include "app/Version.h"
#include "browser/Browser.h"
#include "navigation/NavigationBar.h"
#include "notify/MissedNotices.h"
#include "platform/Desktop.h"
#include "platform/TrayHostWatch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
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
    : QMainWindow(parent), m_ownDesktop(std::move(own))
{
    setWindowTitle(mainCaption());
    // The application's title is "Velmora Alarm" (tray hint, pop-ups). It is not set as Qt's display
    // name, which Qt would append to every window title and so change the caption.
    buildWidgets(runtime, desktop ? *desktop : *m_ownDesktop);
    connect(m_parts->mainBrowser(), &browser::Browser::titleChanged, this, [this] {
        if (windowTitle() != mainCaption()) setWindowTitle(mainCaption());
    });
    setWindowIcon(Tray::programIcon());
    QApplication::setWindowIcon(Tray::programIcon());
}

MainWindow::~MainWindow()
{
    // The widget's own destructor still hides the window, after the desktop that the missed notices ask
    // about it is gone.
    if (m_parts && m_parts->missedNotices()) removeEventFilter(m_parts->missedNotices());
}

void MainWindow::buildWidgets(browser::Runtime *runtime, platform::Desktop &desktop)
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

    ProgramParts::Widgets widgets;
    widgets.window = this;
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    widgets.navigationBar = new navigation::NavigationBar(SettingsController::defaultHomeAddress(), central);
    widgets.navigationBar->setVisible(false);
    widgets.navigationBar->setEnabled(false);
    layout->addWidget(widgets.navigationBar);
    widgets.browserHost = new QWidget(central);
    widgets.browserHost->setObjectName(QStringLiteral("browserHost"));
    auto *hostLayout = new QVBoxLayout(widgets.browserHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    // The DevTools panel docks at the right of the page.
    widgets.splitter = new QSplitter(Qt::Horizontal, central);
    widgets.splitter->addWidget(widgets.browserHost);
    layout->addWidget(widgets.splitter, 1);
    setCentralWidget(central);

    const int widths[] = {100, 500, 100, 100, 50};
    for (size_t i = 0; i < widgets.statusPanels.size(); ++i) {
        widgets.statusPanels[i] = new QLabel(this);
        widgets.statusPanels[i]->setFixedWidth(widths[i]);
        statusBar()->addWidget(widgets.statusPanels[i], i == widgets.statusPanels.size() - 1 ? 1 : 0);
    }
    statusBar()->setFixedHeight(19);
    statusBar()->setVisible(false);

    createCaptionButtons();
    m_parts = new ProgramParts(widgets, runtime, desktop, this);
    createProgramMenu();
    // The window manager owns the window menu: the settings dialog has a key of its own instead.
    auto *settingsKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    settingsKey->setContext(Qt::WindowShortcut);
    connect(settingsKey, &QShortcut::activated, m_parts, &ProgramParts::openSettingsDialog);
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
    // The source text names the button, in every language.
    const struct {
        const char *caption;
        int width;
        std::function<void()> click;
    } buttons[] = {{QT_TR_NOOP("Ana Sayfa"), 75, [this] { m_parts->mainBrowser()->load(m_parts->homeUrl()); }},
                   {QT_TR_NOOP("Geri"), 50, [this] { m_parts->mainBrowser()->goBack(); }},
                   {QT_TR_NOOP("İleri"), 50, [this] { m_parts->mainBrowser()->goForward(); }}};
    for (const auto &b : buttons) {
        auto *button = new QToolButton(bar);
        button->setText(tr(b.caption));
        button->setObjectName(QString::fromUtf8(b.caption));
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
    for (QAction *action : m_parts->tray()->menu()->actions())
        if (action != m_parts->tray()->showAction()) menu->addAction(action);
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
    m_programMenuButton->setVisible(!m_parts->trayHosts()->available());
    connect(m_parts->trayHosts(), &platform::TrayHostWatch::availableChanged, m_programMenuButton,
            [this](bool available) { m_programMenuButton->setVisible(!available); });
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous()) return;
    m_parts->showStatusText(QStringLiteral("Initializing browser. Please wait..."));
    // On a later showing the browser exists already and nothing more happens.
    m_parts->startBrowser();
    // The page's view makes Qt create the native window anew for GPU drawing, and the new one starts
    // without the state asked for (maximised): it is handed on again.
    const Qt::WindowStates wanted = windowState() & ~Qt::WindowActive;
    if (QWindow *window = windowHandle(); window && window->windowStates() != wanted) window->setWindowStates(wanted);
}

void MainWindow::startInTray()
{
    // Maximised when it is shown later, as after a normal start.
    setWindowState(windowState() | Qt::WindowMaximized);
    m_parts->startBrowser();
    if (!m_parts->trayHosts()->available()) showMinimized();
}

void MainWindow::showProgram()
{
    m_parts->showProgram();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The window goes only with the application, at the end of the shutdown.
    event->ignore();
    m_parts->windowCloseRequested();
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
    return m_parts->mainBrowser();
}

notify::NotificationManager *MainWindow::notificationManager() const
{
    return m_parts->notifications();
}

notify::MissedNotices *MainWindow::missedNotices() const
{
    return m_parts->missedNotices();
}

NoticeAlerts *MainWindow::noticeAlerts() const
{
    return m_parts->noticeAlerts();
}

tools::BrowserTools *MainWindow::browserTools() const
{
    return m_parts->browserTools();
}

} // namespace app
