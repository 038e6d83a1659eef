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
#include <optional>

class QAction;
class QLabel;
class QToolBar;
class QSplitter;
namespace browser {
class Browser;
class Runtime;
} // namespace browser
namespace navigation {
class NavigationBar;
}
namespace notify {
class MissedNotices;
class NotificationManager;
} // namespace notify
namespace platform {
class Desktop;
}
namespace tools {
class BrowserTools;
}

namespace app {

class NoticeAlerts;
class ProgramParts;

// The main window: hosts the web application in its browser with its widgets (the caption buttons, the
// navigation bar, the status bar, the DevTools panel's splitter), and hosts the parts that do the work
// (ProgramParts) through its interfaces. Closing it hides it in the tray; the program ends through the
// shutdown controller.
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

    browser::Browser *mainBrowser() const;
    notify::NotificationManager *notificationManager() const;
    notify::MissedNotices *missedNotices() const;
    NoticeAlerts *noticeAlerts() const;
    tools::BrowserTools *browserTools() const;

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
    bool askPagesToClose() override;
    void showWindow() override { showProgram(); }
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
    // The tray menu's entries in the window, for desktops that show no tray icon (GNOME without an
    // extension); shown while there is no tray.
    void createProgramMenu();
    void trayAvailabilityChanged(bool available);
    bool trayAvailable() const;

    std::unique_ptr<platform::Desktop> m_ownDesktop;
    platform::Desktop &m_desktop;
    browser::Runtime *m_runtime;
    QPointer<QWidget> m_browserHost;
    navigation::NavigationBar *m_navigationBar = nullptr;
    std::array<QLabel *, 5> m_statusPanels{};
    QSplitter *m_splitter = nullptr;
    QToolBar *m_captionBar = nullptr;
    QAction *m_programMenuButton = nullptr;
    ProgramParts *m_parts = nullptr;
};

} // namespace app
