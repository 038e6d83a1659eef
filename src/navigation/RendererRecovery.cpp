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
    connect(page, &QWebEnginePage::loadingChanged, this, [this, page](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus ||
            info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            loadEnded(page);
    });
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
    // A page that never showed a document has nothing to bring back: its next load gets a renderer.
    if (page->url().isEmpty() || page->url() == QUrl(QStringLiteral("about:blank"))) {
        it->schedule.recovered(m_host.now());
        return;
    }
    it->schedule.reloading();
    it->stall->start();
    page->triggerAction(QWebEnginePage::Reload);
}

void RendererRecovery::loadEnded(browser::BrowserPage *page)
{
    const auto it = m_pages.find(page);
    if (it == m_pages.end() || !it->schedule.isReloading()) return;
    it->stall->stop();
    it->schedule.recovered(m_host.now());
    it->reported = false;
    Q_EMIT pageRestored(it->role, it->exit);
}

} // namespace navigation
