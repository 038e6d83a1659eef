#include "app/FrmMain.h"

#include "app/K_Ayar.h"
#include "app/SettingsFile.h"
#include "app/StartUp.h"
#include "app/Surum.h"
#include "browser/Browser.h"
#include "browser/Runtime.h"
#include "notify/AsNotify.h"
#include "platform/HotKey.h"
#include "platform/SessionEnd.h"
#include "popups/LoadStatus.h"
#include "popups/TDownloads.h"
#include "popups/TPopupRouter.h"
#include "prompts/CertificatePrompts.h"
#include "prompts/FileDialogs.h"
#include "prompts/MediaPrompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>

#ifndef VELMORA_DEFAULT_HOME
#define VELMORA_DEFAULT_HOME "http://127.0.0.1:8765/"
#endif

bool ProgramCloseRequested = false;

namespace {
// The window's caption; it never follows the page's title.
QString MainCaption()
{
    return QStringLiteral("Velmora Alarm s") + Surum;
}
} // namespace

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

    TLoadStatus::Host statusHost;
    statusHost.window = this;
    statusHost.navControlPnl = NavControlPnl;
    statusHost.statusBar = statusBar();
    statusHost.setPanel = [this](int panel, const QString &text) {
        if (panel >= 0 && panel < 5) m_statusPanels[size_t(panel)]->setText(text);
    };
    statusHost.closing = [this] { return FClosing; };
    m_loadStatus = new TLoadStatus(statusHost, this);

    m_asNotify1 = new TAsNotify(this);
    m_asNotify1->setNotifyWidth(250);
    m_asNotify1->setNotifyHeight(150);
    m_asNotify1->setStartColor(15921131);
    m_asNotify1->setEndColor(4564776);
    m_bridge = new TNotifyBridge(this, m_asNotify1, this);

    m_mediaPrompts = new TMediaPrompts(
        this, [this](const QString &text) { ShowStatusText(text); }, this);

    // The user's client certificates: the engine offers only those in the profile's store.
    m_certificatePrompts = new TCertificatePrompts(m_runtime->profile(), this, this);
    m_certificatePrompts->loadCertificateFolder(TCertificatePrompts::defaultCertificateFolder());

    m_fileDialogs = new TFileDialogs(this, this);
    m_downloads = new TDownloads(this, this);
    m_router = new TPopupRouter(this, this);

    m_chromium1 = new browser::Browser(m_runtime->profile(), this);
    connect(m_chromium1, &browser::Browser::afterCreated, this, &TFrmMain::Chromium1AfterCreated);
    connect(m_chromium1, &browser::Browser::allBrowsersClosed, this, &TFrmMain::Chromium1BeforeClose);
    connect(m_chromium1, &browser::Browser::consoleMessage, this,
            [this](QWebEnginePage *, int, const QString &message, int, const QString &) {
                qCDebug(lcConsole).noquote() << "console:" << message;
                // The media watcher's reports are the program's own, not the page's.
                if (m_mediaPrompts->consoleMessage(message)) return;
                m_bridge->Chromium1ConsoleMessage(message);
            });

    m_hotKey = new platform::GlobalHotKey(this);
    connect(m_hotKey, &platform::GlobalHotKey::activated, this, &TFrmMain::WMHotKey);
    m_tray = new TMainTray(this, this);
    setWindowIcon(TMainTray::ProgramIcon());
    QApplication::setWindowIcon(TMainTray::ProgramIcon());
    CreateCaptionButtons();
    // The window manager owns the window menu: the settings dialog has a key of its own instead.
    auto *settingsKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    settingsKey->setContext(Qt::WindowShortcut);
    connect(settingsKey, &QShortcut::activated, this, &TFrmMain::OpenSettingsDialog);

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
    m_sessionEnd->holdShutdownDelay(QStringLiteral("Velmora Alarm"), FShutdownReason);

    setWindowTitle(MainCaption());
    // The application's title is "Velmora Alarm" (tray hint, pop-ups). It is not set as Qt's display
    // name, which Qt would append to every window title and so change the caption.

    // A settings file that cannot be read gives the default letter, and its error once.
    QString error;
    const QString letter = IniFileReadValue(QStringLiteral("PROGRAM_KISAYOL"), QStringLiteral("X"), &error);
    RegisterProgramHotKey(letter);
    if (!error.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this, error] { QMessageBox::critical(this, QStringLiteral("Velmora Alarm"), error); },
            Qt::QueuedConnection);
    }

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
    m_certificatePrompts->ClearCertificates();
    m_hotKey->unregisterKey();
    m_sessionEnd->releaseShutdownDelay();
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
    m_mediaPrompts->attach(page);
    m_certificatePrompts->attach(page);
    m_fileDialogs->attach(page);
    if (m_chromium1->isSameBrowser(page)) {
        // Sub-frame load ends and failures come through the DevTools channel.
        m_loadStatus->attach(page, m_runtime->devTools());
        m_downloads->attachMainPage(page);
    }
    if (m_chromium1->isSameBrowser(page))
        QMetaObject::invokeMethod(this, &TFrmMain::BrowserCreatedMsg, Qt::QueuedConnection);
}

void TFrmMain::BrowserCreatedMsg()
{
    // The first spare child window is made here, once the browser exists.
    if (QWebEnginePage *page = m_chromium1->mainPage()) m_router->attachMainPage(page);
    if (QWebEnginePage *page = m_chromium1->mainPage())
        connect(page, &QWebEnginePage::titleChanged, this, &TFrmMain::Chromium1TitleChange);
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
    m_loadStatus->ShowStatusText(text);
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

void TFrmMain::RegisterProgramHotKey(const QString &letter)
{
    // A failing registration (another program holds the combination) is not reported.
    if (letter.isEmpty())
        m_hotKey->unregisterKey();
    else
        m_hotKey->registerKey(letter.at(0));
}

void TFrmMain::WMHotKey()
{
    DskShowProgram();
}

void TFrmMain::OpenSettingsDialog()
{
    if (K_Ayar) {
        // One dialog at a time: a second request brings it to the front.
        K_Ayar->raise();
        K_Ayar->activateWindow();
        return;
    }
    auto *dialog = new TK_Ayar(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    K_Ayar = dialog;
    QString error;
    const QString letter = IniFileReadValue(QStringLiteral("PROGRAM_KISAYOL"), QStringLiteral("X"), &error);
    dialog->CmbProgramKisayol->setCurrentIndex(dialog->CmbProgramKisayol->findText(letter, Qt::MatchFixedString));
    connect(dialog, &TK_Ayar::SaveRequested, this, [this, dialog] {
        if (AyarKaydet()) dialog->close();
    });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    if (!error.isEmpty()) QMessageBox::critical(dialog, QStringLiteral("Velmora Alarm"), error);
}

bool TFrmMain::AyarKaydet()
{
    if (!K_Ayar) return false;
    const QString letter =
        K_Ayar->CmbProgramKisayol->currentIndex() >= 0 ? K_Ayar->CmbProgramKisayol->currentText() : QString();
    QString error;
    if (!IniFileWriteValue(QStringLiteral("PROGRAM_KISAYOL"), letter, &error)) {
        // The file is as it was, and so is the hot key; the dialog stays open.
        QMessageBox::critical(K_Ayar, QStringLiteral("Velmora Alarm"), error);
        return false;
    }
    m_hotKey->unregisterKey();
    RegisterProgramHotKey(IniFileReadValue(QStringLiteral("PROGRAM_KISAYOL"), QStringLiteral("X")));
    return true;
}

void TFrmMain::CreateCaptionButtons()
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
        void (TFrmMain::*click)();
    } buttons[] = {{u"Ana Sayfa", 75, &TFrmMain::JvCaptionButton1Click},
                   {u"Geri", 50, &TFrmMain::JvCaptionButton2Click},
                   {u"İleri", 50, &TFrmMain::JvCaptionButton3Click}};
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

void TFrmMain::JvCaptionButton1Click()
{
    if (QWebEnginePage *page = m_chromium1 ? m_chromium1->mainPage() : nullptr) page->load(m_defaultUrl);
}

void TFrmMain::JvCaptionButton2Click()
{
    if (QWebEnginePage *page = m_chromium1 ? m_chromium1->mainPage() : nullptr)
        page->triggerAction(QWebEnginePage::Back);
}

void TFrmMain::JvCaptionButton3Click()
{
    if (QWebEnginePage *page = m_chromium1 ? m_chromium1->mainPage() : nullptr)
        page->triggerAction(QWebEnginePage::Forward);
}

void TFrmMain::Chromium1TitleChange()
{
    if (windowTitle() != MainCaption()) setWindowTitle(MainCaption());
}

QWebEngineProfile *TFrmMain::HostProfile() const
{
    return m_runtime->profile();
}

void TFrmMain::HostCloseAgain()
{
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TFrmMain::AdoptPage(browser::BrowserPage *page)
{
    // A page of the main component in a plain window of its own: its console messages, prompts and
    // file choosers are the main browser's.
    m_chromium1->adoptPage(page);
    // Its progress shows in the status bar; its other texts do not.
    connect(page, &QWebEnginePage::loadProgress, this,
            [this](int percent) { m_statusPanels[0]->setText(TLoadStatus::ProgressText(percent / 100.0)); });
    m_mediaPrompts->attach(page);
    m_certificatePrompts->attach(page);
    m_fileDialogs->attach(page);
}

int TFrmMain::GetPopupChildCount() const
{
    return m_router->GetPopupChildCount();
}

void TFrmMain::ClosePopupChildren()
{
    m_router->ClosePopupChildren();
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
