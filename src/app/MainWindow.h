#pragma once

#include "app/ProgramRestart.h"

#include <QMainWindow>

#include <memory>
#include <optional>

class QAction;
class QToolBar;
namespace browser {
class Browser;
class Runtime;
} // namespace browser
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

// The main window: its widgets (the caption buttons, the navigation bar, the browser's host, the DevTools
// panel's splitter, the status bar), handed once to the parts that do the program's work (ProgramParts).
// Closing it hides it in the tray; the program ends through the shutdown.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // On the desktop chosen at start.
    MainWindow(browser::Runtime *runtime, platform::Desktop &desktop, QWidget *parent = nullptr);
    // On a desktop of its own, for programs that show one window (tests, benchmarks).
    explicit MainWindow(browser::Runtime *runtime, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Brings the window (or the dialog open in front of it) forward.
    void showProgram();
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

    // Builds the widgets and hands them to the parts.
    void buildWidgets(browser::Runtime *runtime, platform::Desktop &desktop);
    void createCaptionButtons();
    // The tray menu's entries in the window, for desktops that show no tray icon (GNOME without an
    // extension); shown while there is no tray.
    void createProgramMenu();

    std::unique_ptr<platform::Desktop> m_ownDesktop;
    QToolBar *m_captionBar = nullptr;
    QAction *m_programMenuButton = nullptr;
    ProgramParts *m_parts = nullptr;
};

} // namespace app
