#pragma once

#include "app/ProgramRestart.h"
#include "app/ShutdownController.h"
#include "notify/NoticeBridge.h"
#include "windows/ChildWindowHost.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <array>
#include <optional>

class QLabel;
class QMainWindow;
class QSplitter;
class QWidget;
namespace browser {
class Browser;
class BrowserPage;
class Runtime;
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
class HeapTrim;
class SessionEnd;
class TrayHostWatch;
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
class NoticeRouting;
class SettingsController;
class Tray;

// The parts that do the program's work (notices and their routing, tray, settings, child windows,
// downloads, prompts, tools, load status and its retries, the recovery of pages, the shutdown), built and
// wired to one another. They host one another: the notice bridge, the child windows and the shutdown ask
// them, not the main window, which hands its widgets over once and keeps only those.
class ProgramParts : public QObject, public notify::NoticeHost, public windows::ChildWindowHost, public ShutdownHost {
    Q_OBJECT
public:
    // The main window's widgets that the parts fill and follow.
    struct Widgets {
        QMainWindow *window = nullptr;  // parent of dialogs and child windows
        QWidget *browserHost = nullptr; // where the main page's view goes
        navigation::NavigationBar *navigationBar = nullptr;
        QSplitter *splitter = nullptr; // the DevTools panel docks at its right
        std::array<QLabel *, 5> statusPanels{};
    };

    ProgramParts(const Widgets &widgets, browser::Runtime *runtime, platform::Desktop &desktop, QObject *parent);
    ~ProgramParts() override;

    // Creates the main page in the browser host, at the home address; nothing happens once it exists.
    void startBrowser();
    // Brings the window (or the dialog open in front of it) forward.
    void showProgram() override;
    void openSettingsDialog();
    // The window's close: hides it in the tray (minimises it without one) while running, else carries the
    // shutdown on.
    void windowCloseRequested();
    // Frees the browsers at once (after the event loop, before the web engine's profile goes).
    void releaseBrowsers();
    // What the next process is told when the program ended to start again; nothing otherwise.
    std::optional<ProgramRestart::State> restartState() const;
    const QUrl &homeUrl() const { return m_homeUrl; }
    browser::Browser *mainBrowser() const { return m_mainBrowser; }
    notify::NotificationManager *notifications() const { return m_notifications; }
    notify::MissedNotices *missedNotices() const { return m_missed; }
    NoticeAlerts *noticeAlerts() const { return m_alerts; }
    tools::BrowserTools *browserTools() const { return m_browserTools; }
    // The tray's menu, which the window offers itself while no tray shows the icon.
    Tray *tray() const { return m_tray; }
    // Whether a tray shows the icon.
    platform::TrayHostWatch *trayHosts() const { return m_trayHosts; }

    // Status panel 1, unless the browsers are closing.
    void showStatusText(const QString &text) override;

private:
    // windows::ChildWindowHost
    QWidget *window() override;
    QSize clientSize() const override;
    QWebEngineProfile *profile() const override;
    bool closing() const override;
    bool closingChildren() const override;
    void childWindowGone() override;
    void adoptPage(browser::BrowserPage *page) override;
    void watchRenderer(browser::BrowserPage *page) override;
    // notify::NoticeHost
    bool hostClosing() const override;
    QString hostCaption() const override;
    QUrl hostPageUrl() const override;
    // ShutdownHost
    bool askPagesToClose() override;
    void showWindow() override { showProgram(); }
    int childWindowCount() const override;
    void closeChildWindows() override;
    void closeDevToolsPanel() override;
    bool closeBrowsers() override;
    void hideWindow() override;
    int notificationCount() const override;
    void clearNotificationQueue() override;
    void quit() override;

    void buildLoadStatus();
    void buildNotices();
    void buildBrowser();
    void buildTools();
    void buildTray();
    void wireMissedNotices();
    void wireRecovery();
    void wireHeapTrim();
    // The main page exists: the parts that serve it attach to it.
    void browserCreated();
    void finishBrowserCreation();
    // The engine cannot bring a page back: the program ends in order and starts again as it is now.
    void restartProgram();
    void setPanel(int panel, const QString &text);
    // The program's own notice, shown for displayMs.
    void tell(const QString &text, const QString &id, int displayMs = 15000);

    const Widgets m_widgets;
    // Null once the window's widgets are gone.
    QPointer<QWidget> m_browserHost;
    browser::Runtime *const m_runtime;
    platform::Desktop &m_desktop;
    const QUrl m_homeUrl;
    ShutdownController *const m_shutdown;
    SettingsController *const m_settings;
    navigation::LoadStatus *m_loadStatus = nullptr;
    notify::NotificationManager *m_notifications = nullptr;
    notify::NoticeBridge *m_bridge = nullptr;
    prompts::MediaPrompts *m_mediaPrompts = nullptr;
    prompts::CertificatePrompts *m_certificatePrompts = nullptr;
    prompts::FileDialogs *m_fileDialogs = nullptr;
    downloads::DownloadDispatcher *m_downloads = nullptr;
    windows::ChildWindowRouter *m_router = nullptr;
    browser::Browser *m_mainBrowser = nullptr;
    NoticeRouting *m_routing = nullptr;
    tools::BrowserTools *m_browserTools = nullptr;
    platform::TrayHostWatch *m_trayHosts = nullptr;
    Tray *m_tray = nullptr;
    notify::MissedNotices *m_missed = nullptr;
    NoticeAlerts *m_alerts = nullptr;
    navigation::RendererRecovery *m_recovery = nullptr;
    // Once the page has loaded, or the last pop-up has gone, and things have settled.
    platform::HeapTrim *m_heapTrim = nullptr;
    platform::SessionEnd *m_sessionEnd = nullptr;
    std::optional<ProgramRestart::State> m_restartState;
};

} // namespace app
