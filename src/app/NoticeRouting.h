#pragma once

#include "browser/ConsoleFrames.h"
#include "notify/NoticeSources.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class QWebEnginePage;
class QWebEngineProfile;
class QWidget;
namespace browser {
class Browser;
class Runtime;
class WebNotifications;
struct ShownWebNotification;
} // namespace browser
namespace notify {
class NoticeBridge;
struct ShownNotice;
struct WebNotice;
} // namespace notify
namespace prompts {
class MediaPrompts;
}

namespace app {

// The one way the pages' notices come in and their clicks go back. A console line of the main browser
// component is the media watcher's report, or a notice when it holds the notice's keys and the frame that
// wrote it may raise notices (the home address's site and the origins of the setting BILDIRIM_KAYNAKLARI);
// the pages' web notifications come as they are marked; a clicked notice reaches the page that raised it.
// The same origins play their alert sound at load, before anyone clicks; only the home address's origin may
// show web notifications without a question.
class NoticeRouting : public QObject {
    Q_OBJECT
public:
    struct Parts {
        browser::Runtime *runtime = nullptr;
        browser::Browser *browser = nullptr;
        prompts::MediaPrompts *mediaPrompts = nullptr;
        notify::NoticeBridge *bridge = nullptr;
        // The main window: its web notifications bring it forward the program's own way.
        QWidget *window = nullptr;
    };

    NoticeRouting(const QUrl &home, const Parts &parts, QObject *parent = nullptr);
    ~NoticeRouting() override;

    // Reads the listed origins from the settings file again; lines that come later follow them.
    void applySettings();
    // A further page whose console lines come through the main browser (a page in a plain window of its own).
    void watch(QWebEnginePage *page);
    // A clicked notice reaches its page: the click event of a web notification, or the event
    // "velmora-notice-click" on the main page; action: the index of the web notification's action, -1 for none.
    void deliverClick(const notify::ShownNotice &notice, int action = -1);
    // A web notification as the engine showed it, as the bridge takes it: one of the main window's brings it
    // forward the program's own way (no window of its own).
    static notify::WebNotice webNotice(const browser::ShownWebNotification &shown, const QWidget *mainWindow);
    // Frees the web notifications, which belong to the web engine's profile, before the profile goes.
    void releaseWebNotifications();

private:
    void consoleLine(QObject *page, quint64 document, const QString &message, const QString &source);
    void wireWebNotifications();

    const QUrl m_home;
    Parts m_parts;
    // Kept for the end: the program frees the web engine's runtime before its window.
    QWebEngineProfile *const m_profile;
    QPointer<browser::Browser> m_browser;
    notify::NoticeSources m_sources;
    // Which frame wrote a console line that may be a notice.
    browser::ConsoleFrames *m_frames;
    browser::WebNotifications *m_webNotifications;
};

} // namespace app
