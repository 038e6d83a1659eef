#include "navigation/RendererRecovery.h"

#include "browser/BrowserPage.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTimer>
#include <QWebEngineLoadingInfo>

namespace navigation {

Q_LOGGING_CATEGORY(lcRecovery, "velmora.recovery", QtWarningMsg)

namespace {
const char *exitName(browser::RendererExit exit)
{
    switch (exit) {
    case browser::RendererExit::Normal:
        return "ended";
    case browser::RendererExit::Abnormal:
        return "ended abnormally";
    case browser::RendererExit::Crashed:
        return "crashed";
    case browser::RendererExit::Killed:
        return "was killed";
    case browser::RendererExit::Unresponsive:
        return "was ended because its page did not answer";
    }
    return "ended";
}

const char *roleName(RendererRecovery::Role role)
{
    return role == RendererRecovery::Role::MainPage ? "the main page" : "a window's page";
}

qint64 steadyMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
} // namespace

RendererRecovery::RendererRecovery(Host host, QObject *parent) : QObject(parent), m_host(std::move(host))
{
    if (!m_host.now) m_host.now = steadyMs;
    if (!m_host.closing) m_host.closing = [] { return false; };
}

RendererRecovery::~RendererRecovery()
{
    for (const Watched &w : std::as_const(m_pages))
        if (w.page) disconnect(w.page, nullptr, this, nullptr);
}

void RendererRecovery::watch(browser::BrowserPage *page, Role role)
{
    if (!page || m_pages.contains(page)) return;
    Watched w;
    w.page = page;
    w.role = role;
    w.pause = new QTimer(this);
    w.pause->setSingleShot(true);
    w.stall = new QTimer(this);
    w.stall->setSingleShot(true);
    w.stall->setInterval(ReloadTimeoutMs);
    connect(w.pause, &QTimer::timeout, this, [this, page] { reload(page); });
    connect(w.stall, &QTimer::timeout, this, [this, page] {
        const auto it = m_pages.find(page);
        if (it == m_pages.end() || !it->schedule.isReloading()) return;
        qCWarning(lcRecovery, "Reloading %s took more than %d s after its renderer ended", roleName(it->role),
                  ReloadTimeoutMs / 1000);
        it->schedule.reloadStalled();
        scheduleReload(*it, browser::RendererExit::Abnormal);
    });
    m_pages.insert(page, w);
    connect(page, &browser::BrowserPage::rendererTerminated, this,
            [this, page](browser::RendererExit exit, int) { onTerminated(page, exit); });
    connect(page, &QWebEnginePage::loadingChanged, this,
            [this, page](const QWebEngineLoadingInfo &info) { loadChanged(page, info); });
    connect(page, &QObject::destroyed, this, [this, page] {
        const auto it = m_pages.find(page);
        if (it == m_pages.end()) return;
        delete it->pause;
        delete it->stall;
        m_pages.erase(it);
    });
}

void RendererRecovery::onTerminated(browser::BrowserPage *page, browser::RendererExit exit)
{
    const auto it = m_pages.find(page);
    if (it == m_pages.end() || m_host.closing()) return;
    // While the page waits for its next load, the engine may report the same end again and again.
    if (it->pause->isActive()) return;
    it->stall->stop();
    it->exit = exit;
    scheduleReload(*it, exit);
}

void RendererRecovery::scheduleReload(Watched &w, browser::RendererExit exit)
{
    const int pause = w.schedule.terminated(m_host.now());
    qCWarning(lcRecovery, "The renderer of %s %s; it loads again in %d s", roleName(w.role), exitName(exit),
              pause / 1000);
    w.pause->start(pause);
    Q_EMIT rendererLost(w.role, exit, pause);
    // Reported once; the page goes on loading again at the longest pause, should the program stay.
    if (w.schedule.givesUp() && !std::exchange(w.reported, true)) {
        qCWarning(lcRecovery, "The renderer of %s cannot be started again in this process", roleName(w.role));
        Q_EMIT unrecoverable(w.role);
    }
}

void RendererRecovery::reload(browser::BrowserPage *page)
{
    const auto it = m_pages.find(page);
    if (it == m_pages.end() || !it->page || m_host.closing()) return;
    // A load that its renderer's death cut short is made again: the page holds no document of it, or the
    // engine's error document, which a reload would only bring back.
    const QUrl unfinished = it->complete ? QUrl() : it->address;
    // A page that never showed a document has nothing to bring back: its next load gets a renderer.
    if (unfinished.isEmpty() && (page->url().isEmpty() || page->url() == QUrl(QStringLiteral("about:blank")))) {
        it->schedule.recovered(m_host.now());
        return;
    }
    it->schedule.reloading();
    it->stall->start();
    if (unfinished.isEmpty())
        page->triggerAction(QWebEnginePage::Reload);
    else
        page->load(unfinished);
}

void RendererRecovery::loadChanged(browser::BrowserPage *page, const QWebEngineLoadingInfo &info)
{
    const auto it = m_pages.find(page);
    if (it == m_pages.end()) return;
    Watched &w = *it;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        // The program's error page comes as a data address and leaves the failed address in place.
        w.errorPageLoad = info.url().scheme() == QLatin1String("data");
        if (!w.errorPageLoad) {
            w.address = info.url();
            w.complete = false;
        }
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        if (std::exchange(w.errorPageLoad, false)) return; // an error shown is no page restored
        w.complete = true;
        if (w.schedule.isReloading() || w.restorePending) restored(w);
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        if (std::exchange(w.errorPageLoad, false)) return;
        // A load that ends without an error of its own lost its renderer: the end of the renderer, or the
        // reload's stall, decides what comes next.
        if (info.errorCode() == 0 && info.errorDomain() == QWebEngineLoadingInfo::NoErrorDomain) return;
        if (!w.schedule.isReloading()) return;
        // The renderer lives, but the network or the server failed the load: the page's own retries take
        // it on, and the first load that succeeds brings the page back.
        w.stall->stop();
        w.schedule.reloadFailed();
        w.restorePending = true;
        return;
    }
}

void RendererRecovery::restored(Watched &w)
{
    w.stall->stop();
    w.schedule.recovered(m_host.now());
    w.reported = false;
    w.restorePending = false;
    Q_EMIT pageRestored(w.role, w.exit);
}

} // namespace navigation
