#include "browser/PageLiveness.h"

#include "browser/BrowserPage.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QWebEngineScript>

#include <csignal>

namespace browser {

Q_LOGGING_CATEGORY(lcLiveness, "velmora.liveness", QtWarningMsg)

int PageLiveness::silenceMs()
{
    static const int ms = [] {
        bool ok = false;
        const int forTests = qEnvironmentVariableIntValue("VELMORA_TEST_UNRESPONSIVE_MS", &ok);
        return ok && forTests > 0 ? forTests : DefaultSilenceMs;
    }();
    return ms;
}

PageLiveness::PageLiveness(BrowserPage *page) : QObject(page), m_page(page)
{
    // Four questions' time within the limit: a page is ended between silenceMs() and 1.25 times that.
    m_timer.setInterval(std::max(silenceMs() / 4, 50));
    connect(&m_timer, &QTimer::timeout, this, &PageLiveness::ask);
    connect(page, &QWebEnginePage::loadStarted, this, &PageLiveness::restart);
    connect(page, &QWebEnginePage::loadFinished, this, &PageLiveness::restart);
    connect(page, &QWebEnginePage::urlChanged, this, &PageLiveness::restart);
    connect(page, &QWebEnginePage::renderProcessPidChanged, this, &PageLiveness::restart);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &PageLiveness::restart);
    m_timer.start();
}

void PageLiveness::restart()
{
    // A reply to a question asked of the document before is not coming: the engine drops it with its frame.
    m_asked.invalidate();
    ++m_question;
}

void PageLiveness::ask()
{
    const qint64 pid = m_page->renderProcessPid();
    if (pid <= 0 || m_page->isShowingDialog() || m_page->devToolsPage() ||
        m_page->lifecycleState() != QWebEnginePage::LifecycleState::Active) {
        restart();
        return;
    }
    if (m_asked.isValid()) {
        if (m_asked.elapsed() < silenceMs()) return;
        qCWarning(lcLiveness,
                  "A page has not answered for %lld s; its renderer (process %lld) is ended so that the "
                  "page loads again",
                  m_asked.elapsed() / 1000, pid);
        restart();
        Q_EMIT unresponsive(pid);
        // Nothing cleaner reaches a renderer whose main thread does not come back: the engine sees it end as
        // killed and reports it as any other end.
        ::kill(pid_t(pid), SIGKILL);
        return;
    }
    m_asked.start();
    const quint64 question = ++m_question;
    m_page->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                          [self = QPointer<PageLiveness>(this), question](const QVariant &) {
                              if (self && self->m_question == question) self->m_asked.invalidate();
                          });
}

} // namespace browser
