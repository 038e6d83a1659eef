#pragma once

#include "app/ProgramRestart.h"
#include "app/ShutdownController.h"
#include "app/Tray.h"
#include "notify/NoticeBridge.h"
#include "windows/ChildWindowHost.h"

#include <QMainWindow>
#include <QPointer>
#include <QUrl>

#include <array>
#include <memory>

class QLabel;
class QSplitter;
class QWebEnginePage;
namespace browser {
class Browser;
class Runtime;
class WebNotifications;
} // namespace browser
namespace downloads {
class DownloadDispatcher;
}
namespace navigation {
class LoadStatus;
class NavigationBar;
class RendererRecovery;
} // namespace navigation
namespace notify {
class MissedNotices;
class NotificationManager;
struct ShownNotice;
} // namespace notify
namespace platform {
class Desktop;
class SessionEnd;
} // namespace platform
namespace prompts {
class CertificatePrompts;
class FileDialogs;
class MediaPrompts;
} // namespace prompts
namespace tools {
class BrowserTools;
}
namespace windows {
class ChildWindowRouter;
}

namespace app {

class NoticeAlerts;
class SettingsController;

// The main window: hosts the web application in its browser, builds its widgets and wires the parts
// that do the work (notices, tray, settings, child windows, downloads, prompts, load status). Closing
// it hides it in the tray; the program ends through the shutdown controller.
class MainWindow : public QMainWindow,
                   public notify::NoticeHost,
                   public TrayHost,
                   public windows::ChildWindowHost,
                   public ShutdownHost {
    Q_OBJECT
public:
    // On the desktop chosen at start.
    MainWindow(browser::Runtime *runtime, platform::Desktop &desktop, QWidget *parent = nullptr);
    // On a desktop of its own, for programs that show one window (tests, benchmarks).
    explicit MainWindow(browser::Runtime *runtime, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Brings the window (or the dialog open in front of it) forward.
    void showProgram() override;
    // Frees the browsers at once (after the event loop, before the web engine's profile goes).
    void releaseBrowsers();
    // Starts the browser with the window in the tray, as a restart that found it there does.
    void startInTray();
    // What the next process is told when the program ended to start again; nothing otherwise.
    std::optional<ProgramRestart::State> restartState() const;

    browser::Browser *mainBrowser() const { return m_browser; }
    notify::NotificationManager *notificationManager() const { return m_notifications; }
    notify::MissedNotices *missedNotices() const { return m_missed; }
    NoticeAlerts *noticeAlerts() const { return m_alerts; }
    tools::BrowserTools *browserTools() const { return m_tools; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    MainWindow(browser::Runtime *runtime, platform::Desktop *desktop, std::unique_ptr<platform::Desktop> own,
               QWidget *parent);

    // notify::NoticeHost
    bool hostClosing() const override;
    QString hostCaption() const override { return windowTitle(); }
    QUrl hostPageUrl() const override;
    // TrayHost
    void openSettingsDialog() override;
    void requestExit() override;
    // windows::ChildWindowHost
    QWidget *window() override { return this; }
    QSize clientSize() const override { return size(); }
    QWebEngineProfile *profile() const override;
    bool closing() const override;
    bool closingChildren() const override;
    void childWindowGone() override;
    void showStatusText(const QString &text) override;
    void adoptPage(browser::BrowserPage *page) override;
    void watchRenderer(browser::BrowserPage *page) override;
    // ShutdownHost
    int childWindowCount() const override;
    void closeChildWindows() override;
    void closeDevToolsPanel() override;
    bool closeBrowsers() override;
    void hideWindow() override { hide(); }
    int notificationCount() const override;
    void clearNotificationQueue() override;
    void quit() override;

    void buildWidgets();
    void createCaptionButtons();
    void onBrowserCreated();
    void finishBrowserCreation();
    void wireMissedNotices();
    // Pop-ups that wait while the operator is away, repeated rings, quiet mode.
    void wireNoticeAlerts();
    void wireRecovery();
    // The engine cannot bring a page back: the program ends in order and starts again as it is now.
    void restartProgram();
    // A clicked notice reaches its page: the click event of a web notification, or the event
    // "velmora-notice-click" on the main page.
    void deliverNoticeClick(const notify::ShownNotice &notice);

    std::unique_ptr<platform::Desktop> m_ownDesktop;
    platform::Desktop &m_desktop;
    browser::Runtime *m_runtime;
    ShutdownController *m_shutdown;
    SettingsController *m_settings;
    QUrl m_homeUrl;
    browser::Browser *m_browser = nullptr;
    QPointer<QWidget> m_browserHost;
    navigation::NavigationBar *m_navigationBar = nullptr;
    std::array<QLabel *, 5> m_statusPanels{};
    notify::NotificationManager *m_notifications = nullptr;
    notify::NoticeBridge *m_bridge = nullptr;
    notify::MissedNotices *m_missed = nullptr;
    NoticeAlerts *m_alerts = nullptr;
    browser::WebNotifications *m_webNotifications = nullptr;
    platform::SessionEnd *m_sessionEnd = nullptr;
    Tray *m_tray = nullptr;
    prompts::MediaPrompts *m_mediaPrompts = nullptr;
    prompts::CertificatePrompts *m_certificatePrompts = nullptr;
    prompts::FileDialogs *m_fileDialogs = nullptr;
    navigation::LoadStatus *m_loadStatus = nullptr;
    windows::ChildWindowRouter *m_router = nullptr;
    downloads::DownloadDispatcher *m_downloads = nullptr;
    QSplitter *m_splitter = nullptr;
    tools::BrowserTools *m_tools = nullptr;
    navigation::RendererRecovery *m_recovery = nullptr;
    std::optional<ProgramRestart::State> m_restartState;
};

} // namespace app
