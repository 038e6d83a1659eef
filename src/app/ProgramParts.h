#pragma once

#include "app/ProgramRestart.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class QSplitter;
class QWidget;
namespace browser {
class Browser;
class ConsoleFrames;
class BrowserPage;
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
class NoticeBridge;
class NoticeHost;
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
class ChildWindowHost;
class ChildWindowRouter;
} // namespace windows

namespace app {

class NoticeAlerts;
class SettingsController;
class ShutdownController;
class ShutdownHost;
class Tray;
class TrayHost;

// The parts that do the program's work (notices, tray, settings, child windows, downloads, prompts,
// tools, load status and its retries, the recovery of pages), built and wired to one another and to
// the main window, which hosts them through its interfaces and keeps only its widgets.
class ProgramParts : public QObject {
    Q_OBJECT
public:
    // What the parts need of the main window.
    struct Window {
        QWidget *widget = nullptr; // the main window: parent of dialogs and child windows
        notify::NoticeHost *noticeHost = nullptr;
        TrayHost *trayHost = nullptr;
        windows::ChildWindowHost *childHost = nullptr;
        ShutdownHost *shutdownHost = nullptr;
        navigation::NavigationBar *navigationBar = nullptr;
        QSplitter *splitter = nullptr;
        std::function<void(int panel, const QString &text)> setPanel;
        std::function<bool()> isShown;
        std::function<void()> showProgram;
    };

    ProgramParts(const Window &window, browser::Runtime *runtime, platform::Desktop &desktop, QObject *parent);
    ~ProgramParts() override;

    // The main page exists: the parts that serve it attach to it.
    void browserCreated();
    // A page of a child window, brought back when its renderer dies.
    void watchRenderer(browser::BrowserPage *page);
    // A page of the main component in a plain window of its own.
    void adoptPage(browser::BrowserPage *page);
    // Frees the browsers at once (after the event loop, before the web engine's profile goes).
    void releaseBrowsers();
    // What the next process is told when the program ended to start again; nothing otherwise.
    std::optional<ProgramRestart::State> restartState() const;

    const QUrl homeUrl;
    ShutdownController *const shutdown;
    SettingsController *const settingsController;
    browser::Browser *mainBrowser = nullptr;
    navigation::LoadStatus *loadStatus = nullptr;
    notify::NotificationManager *notifications = nullptr;
    notify::NoticeBridge *bridge = nullptr;
    notify::MissedNotices *missed = nullptr;
    NoticeAlerts *alerts = nullptr;
    browser::WebNotifications *webNotifications = nullptr;
    // Which frame wrote a console line that may be a notice.
    browser::ConsoleFrames *consoleFrames = nullptr;
    platform::SessionEnd *sessionEnd = nullptr;
    Tray *tray = nullptr;
    // Whether the tray shows the icon: without one the window minimises and offers the tray's menu itself.
    platform::TrayHostWatch *trayHosts = nullptr;
    prompts::MediaPrompts *mediaPrompts = nullptr;
    prompts::CertificatePrompts *certificatePrompts = nullptr;
    prompts::FileDialogs *fileDialogs = nullptr;
    windows::ChildWindowRouter *router = nullptr;
    downloads::DownloadDispatcher *downloadDispatcher = nullptr;
    tools::BrowserTools *browserTools = nullptr;
    navigation::RendererRecovery *recovery = nullptr;
    // Once the page has loaded, or the last pop-up has gone, and things have settled.
    platform::HeapTrim *heapTrim = nullptr;

private:
    void buildLoadStatus();
    void buildNotices();
    void buildBrowser();
    void buildTools();
    void wireMissedNotices();
    // Pop-ups that wait while the operator is away, repeated rings, quiet mode.
    void wireNoticeAlerts();
    void wireRecovery();
    void wireHeapTrim();
    void finishBrowserCreation();
    // The engine cannot bring a page back: the program ends in order and starts again as it is now.
    void restartProgram();
    // A clicked notice reaches its page: the click event of a web notification, or the event
    // "velmora-notice-click" on the main page; action: the index of the web notification's action, -1 for none.
    void deliverNoticeClick(const notify::ShownNotice &notice, int action = -1);
    void showStatusText(const QString &text);

    Window m_window;
    browser::Runtime *m_runtime;
    platform::Desktop &m_desktop;
    std::optional<ProgramRestart::State> m_restartState;
};

} // namespace app
