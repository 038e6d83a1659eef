#pragma once

#include "browser/RecoverySchedule.h"
#include "browser/RendererExit.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QTimer;
class QWebEngineLoadingInfo;
namespace browser {
class BrowserPage;
}

namespace navigation {

// Brings a page back when its renderer process dies (or was ended because its page stopped answering): after a pause
// that grows while it keeps dying, the page loads its address again, as after a normal start (the program's scripts are
// given to the new renderer). A page that cannot be brought back in this process is reported once.
class RendererRecovery : public QObject {
    Q_OBJECT
public:
    struct Host {
        // The program is ending: nothing is brought back any more.
        std::function<bool()> closing;
        // Milliseconds of a steady clock; tests drive it.
        std::function<qint64()> now;
    };
    // A reload whose load has not ended by then counts as failed.
    static constexpr int ReloadTimeoutMs = 30000;

    explicit RendererRecovery(Host host, QObject *parent = nullptr);
    ~RendererRecovery() override;

    // The main window's page, or a page of a child window.
    enum class Role { MainPage, Window };
    // Watches page until it goes.
    void watch(browser::BrowserPage *page, Role role);
    bool isWatching(const browser::BrowserPage *page) const { return m_pages.contains(page); }

Q_SIGNALS:
    // The page's renderer died; it loads again after pauseMs.
    void rendererLost(navigation::RendererRecovery::Role role, browser::RendererExit exit, int pauseMs);
    // A load of the page succeeded after its renderer died; exit: how the renderer that brought this about ended.
    void pageRestored(navigation::RendererRecovery::Role role, browser::RendererExit exit);
    // The page cannot be brought back in this process (its new renderers die or never load it).
    void unrecoverable(navigation::RendererRecovery::Role role);

private:
    struct Watched {
        QPointer<browser::BrowserPage> page;
        Role role = Role::Window;
        browser::RecoverySchedule schedule;
        QTimer *pause = nullptr;
        QTimer *stall = nullptr;
        bool reported = false;
        browser::RendererExit exit = browser::RendererExit::Abnormal; // the end the page comes back from
        QUrl address;                // of the last main-frame load that was not the program's error page
        bool complete = false;       // that load succeeded
        bool errorPageLoad = false;  // the load under way is the program's error page
        bool restorePending = false; // a reload failed for another reason: the next success restores it
    };

    void onTerminated(browser::BrowserPage *page, browser::RendererExit exit);
    void scheduleReload(Watched &w, browser::RendererExit exit);
    void reload(browser::BrowserPage *page);
    void loadChanged(browser::BrowserPage *page, const QWebEngineLoadingInfo &info);
    void restored(Watched &w);

    Host m_host;
    QHash<const browser::BrowserPage *, Watched> m_pages;
};

} // namespace navigation
