#include "browser/Browser.h"

#include "browser/BrowserPage.h"

#include <QLayout>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace browser {

namespace {
quint64 nextDocument()
{
    static quint64 last = 0;
    return ++last;
}
} // namespace

Browser::Browser(QWebEngineProfile *profile, QObject *parent) : QObject(parent), m_profile(profile) {}

Browser::~Browser()
{
    // Pages go before the profile they belong to; the view owns none of them.
    for (const QPointer<BrowserPage> &page : std::as_const(m_pages))
        if (page && m_view && m_view->page() == page) m_view->setPage(nullptr);
    for (const QPointer<BrowserPage> &page : std::as_const(m_pages))
        delete page.data();
    delete m_view.data();
}

bool Browser::createBrowser(QWidget *host, const QUrl &defaultUrl)
{
    if (initialized() || !host) return false;
    auto *page = new BrowserPage(m_profile, this);
    page->settings()->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, m_webRtcPublicOnly);
    m_view = new QWebEngineView(host);
    m_view->setPage(page);
    if (host->layout()) host->layout()->addWidget(m_view);
    m_pages.prepend(page);
    m_document = nextDocument();
    connect(page, &QWebEnginePage::loadStarted, this, [this] { m_document = nextDocument(); });
    wire(page);
    connect(page, &QWebEnginePage::titleChanged, this, &Browser::titleChanged);
    Q_EMIT afterCreated();
    page->load(defaultUrl);
    return true;
}

void Browser::wire(BrowserPage *page)
{
    connect(page, &BrowserPage::consoleMessage, this,
            [this, page](int level, const QString &message, int line, const QString &source) {
                m_consoleDocument = page == mainPage() ? m_document : 0;
                Q_EMIT consoleMessage(level, message, line, source);
                m_consoleDocument = 0;
            });
}

bool Browser::dispatchNoticeClick(const QString &detail, quint64 document)
{
    QWebEnginePage *page = mainPage();
    if (!page || document == 0 || document != m_document) return false;
    page->runJavaScript(
        QStringLiteral("window.dispatchEvent(new CustomEvent('velmora-notice-click', {detail: %1}));").arg(detail),
        QWebEngineScript::MainWorld);
    return true;
}

QWebEnginePage *Browser::adoptPage(BrowserPage *page)
{
    if (!page) return nullptr;
    m_pages.append(page);
    wire(page);
    connect(page, &QWebEnginePage::loadProgress, this, &Browser::adoptedPageProgress);
    return page;
}

QWebEngineView *Browser::view() const
{
    return m_view.data();
}

void Browser::load(const QUrl &url)
{
    if (QWebEnginePage *page = mainPage()) page->load(url);
}

void Browser::goBack()
{
    if (QWebEnginePage *page = mainPage()) page->triggerAction(QWebEnginePage::Back);
}

void Browser::goForward()
{
    if (QWebEnginePage *page = mainPage()) page->triggerAction(QWebEnginePage::Forward);
}

bool Browser::isSameBrowser(const QWebEnginePage *page) const
{
    return page && page == mainPage();
}

QWebEnginePage *Browser::mainPage() const
{
    return m_view ? m_view->page() : nullptr;
}

QUrl Browser::visibleUrl() const
{
    const QWebEnginePage *page = mainPage();
    return page ? page->url() : QUrl();
}

QList<QWebEnginePage *> Browser::pages() const
{
    QList<QWebEnginePage *> result;
    for (const QPointer<BrowserPage> &page : m_pages)
        if (page) result.append(page.data());
    return result;
}

void Browser::closeAllBrowsers()
{
    // The view (the host of the main page) goes first, then the pages; the component reports when
    // nothing is left, from the event loop, as a closing browser would.
    if (m_view) {
        m_view->setPage(nullptr);
        m_view->hide();
        m_view->deleteLater();
    }
    const auto pages = m_pages;
    m_pages.clear();
    for (const QPointer<BrowserPage> &page : pages)
        if (page) page->deleteLater();
    QMetaObject::invokeMethod(this, &Browser::allBrowsersClosed, Qt::QueuedConnection);
}

} // namespace browser
