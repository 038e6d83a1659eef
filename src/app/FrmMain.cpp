#include "app/FrmMain.h"

#include "app/SettingsFile.h"
#include "app/StartUp.h"
#include "app/Surum.h"
#include "browser/Browser.h"
#include "browser/Runtime.h"
#include "notify/AsNotify.h"
#include "platform/SessionEnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#ifndef VELMORA_DEFAULT_HOME
#define VELMORA_DEFAULT_HOME "http://127.0.0.1:8765/"
#endif

bool ProgramCloseRequested = false;

// Console lines of the pages, for whoever turns the category on (QT_LOGGING_RULES).
Q_LOGGING_CATEGORY(lcConsole, "velmora.console", QtWarningMsg)

TFrmMain::TFrmMain(browser::Runtime *runtime, QWidget *parent) : QMainWindow(parent), m_runtime(runtime)
{
    // Client area 1180 x 711, centred, maximised when shown.
    resize(1180, 711);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    NavControlPnl = new QWidget(central);
    NavControlPnl->setFixedHeight(41);
    NavControlPnl->setVisible(false);
    NavControlPnl->setEnabled(false);
    layout->addWidget(NavControlPnl);
    CEFWindowParent1 = new QWidget(central);
    CEFWindowParent1->setObjectName(QStringLiteral("CEFWindowParent1"));
    auto *hostLayout = new QVBoxLayout(CEFWindowParent1);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CEFWindowParent1, 1);
    setCentralWidget(central);

    const int widths[] = {100, 500, 100, 100, 50};
    for (int i = 0; i < 5; ++i) {
        m_statusPanels[size_t(i)] = new QLabel(this);
        m_statusPanels[size_t(i)]->setFixedWidth(widths[i]);
        statusBar()->addWidget(m_statusPanels[size_t(i)], i == 4 ? 1 : 0);
    }
    statusBar()->setFixedHeight(19);
    statusBar()->setVisible(false);

    m_asNotify1 = new TAsNotify(this);
    m_asNotify1->setNotifyWidth(250);
    m_asNotify1->setNotifyHeight(150);
    m_asNotify1->setStartColor(15921131);
    m_asNotify1->setEndColor(4564776);
    m_bridge = new TNotifyBridge(this, m_asNotify1, this);

    m_chromium1 = new browser::Browser(m_runtime->profile(), this);
    connect(m_chromium1, &browser::Browser::afterCreated, this, &TFrmMain::Chromium1AfterCreated);
    connect(m_chromium1, &browser::Browser::allBrowsersClosed, this, &TFrmMain::Chromium1BeforeClose);
    connect(m_chromium1, &browser::Browser::consoleMessage, this,
            [this](QWebEnginePage *, int, const QString &message, int, const QString &) {
                qCDebug(lcConsole).noquote() << "console:" << message;
                m_bridge->Chromium1ConsoleMessage(message);
            });

    m_sessionEnd = new platform::SessionEnd(this);
    connect(m_sessionEnd, &platform::SessionEnd::endRequested, this, &TFrmMain::WMQueryEndSession);

    FormCreate();
}

TFrmMain::~TFrmMain()
{
    FormDestroy();
}

void TFrmMain::FormCreate()
{
    FClosingChildren = false;
    FCanClose = false;
    FClosing = false;

    FShutdownReason = QStringLiteral("Velmora Alarm kapatılıyor...");
    FHasShutdownReason = m_sessionEnd->holdShutdownDelay(QStringLiteral("Velmora Alarm"), FShutdownReason);

    setWindowTitle(QStringLiteral("Velmora Alarm s") + Surum);
    // The application's title is "Velmora Alarm" (tray hint, pop-ups). It is not set as Qt's display
    // name, which Qt would append to every window title and so change the caption.

    const QString locale = GetUserLocaleName();
    m_runtime->setLanguage(locale);

    m_defaultUrl = HomeAddress();
}

QUrl TFrmMain::HomeAddress()
{
    return HomeAddressFrom(IniFileReadValue(QStringLiteral("PROGRAM_ANASAYFA"), QString()));
}

QUrl TFrmMain::HomeAddressFrom(const QString &setting)
{
    const QUrl fallback(QStringLiteral(VELMORA_DEFAULT_HOME));
    const QString home = setting.trimmed();
    if (home.isEmpty()) return fallback;
    // A bare host name gets http://, as a browser's address bar would give it.
    const QUrl url = QUrl::fromUserInput(home);
    return url.isValid() && !url.host().isEmpty() ? url : fallback;
}

void TFrmMain::FormDestroy()
{
    if (FHasShutdownReason) m_sessionEnd->releaseShutdownDelay();
}

void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFrmMain::FormShow()
{
    ShowStatusText(QStringLiteral("Initializing browser. Please wait..."));
    m_chromium1->setWebRtcPublicInterfacesOnly(true);
    // On a later showing the browser exists already and nothing more happens.
    if (CEFWindowParent1) m_chromium1->createBrowser(CEFWindowParent1, m_defaultUrl);
}

void TFrmMain::Chromium1AfterCreated(QWebEnginePage *page)
{
    if (m_chromium1->isSameBrowser(page))
        QMetaObject::invokeMethod(this, &TFrmMain::BrowserCreatedMsg, Qt::QueuedConnection);
}

void TFrmMain::BrowserCreatedMsg()
{
    NavControlPnl->setEnabled(true);
}

QUrl TFrmMain::NotifyHostPageUrl() const
{
    return m_chromium1 ? m_chromium1->visibleUrl() : QUrl();
}

void TFrmMain::DskNotify(const QString &ATitle, const QString &AMessage, const QString &AId, int ATime)
{
    m_bridge->DskNotify(ATitle, AMessage, AId, ATime);
}

void TFrmMain::DskSoundPlay()
{
    m_bridge->DskSoundPlay();
}

void TFrmMain::ShowStatusText(const QString &text)
{
    if (!FClosing) m_statusPanels[1]->setText(text);
}

QString TFrmMain::StatusText(int panel) const
{
    return panel >= 0 && panel < 5 ? m_statusPanels[size_t(panel)]->text() : QString();
}

void TFrmMain::DskShowProgram()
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
}

void TFrmMain::ReleaseBrowsers()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_chromium1;
    m_chromium1 = nullptr;
}

void TFrmMain::RequestProgramClose()
{
    ProgramCloseRequested = true;
    FClosing = false;
    close();
}

void TFrmMain::WMQueryEndSession()
{
    ProgramCloseRequested = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    bool CanClose = true;
    FormCloseQuery(CanClose);
    if (!CanClose) {
        event->ignore();
        return;
    }
    FormClose(event);
}

void TFrmMain::FormCloseQuery(bool &CanClose)
{
    if (!ProgramCloseRequested) return;
    FClosingChildren = true;
    if (GetPopupChildCount() > 0) {
        ClosePopupChildren();
        CanClose = false;
        hide();
        return;
    }
    CanClose = FCanClose;
    if (!FClosing) {
        FClosing = true;
        hide();
        if (DevToolsVisible()) CloseDevToolsPanel();
        m_chromium1->closeAllBrowsers();
    }
}

void TFrmMain::Chromium1BeforeClose()
{
    FCanClose = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TFrmMain::FormClose(QCloseEvent *event)
{
    if (!ProgramCloseRequested) {
        // The program stays in the tray.
        event->ignore();
        hide();
        return;
    }
    // The window goes with the application, once the pop-ups have shrunk away.
    event->ignore();
    if (m_waitingForPopups) return;
    m_waitingForPopups = true;
    m_asNotify1->NotifyListClear();
    FinishWhenPopupsGone();
}

void TFrmMain::FinishWhenPopupsGone()
{
    if (m_asNotify1->NotifyCount() > 0) {
        // Back to the event loop; the pop-ups' close handlers bring us here again.
        connect(m_asNotify1, &TAsNotify::NotifyCountChanged, this, &TFrmMain::FinishWhenPopupsGone,
                Qt::SingleShotConnection);
        return;
    }
    hide();
    QCoreApplication::exit(0);
}
