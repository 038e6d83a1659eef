/*
 * Runs one main page in a view, plus the pages adopted later, and passes their events on as
 * signals. createBrowser() builds the view and the main page; zoom, sound, navigation and title
 * then go through mainPage(), which asks the view. All pages share the list m_pages, which serves
 * the close questions and the teardown. Each load of the main page gets a new document number,
 * which ties console messages and notice clicks to the document they came from.
 */
#include "browser/Browser.h"

#include "browser/BrowserPage.h"
#include "browser/ZoomLadder.h"

#include <QLayout>
#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace browser {

namespace {
// The counter is shared by all Browser objects, so no two documents get the same number. It starts
// at 1, which leaves 0 to mean "no main document".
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
    // The view's parent is the host widget, not this object. If the host has deleted it already,
    // m_view is null and this does nothing.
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
    // The main page goes first and adopted pages are appended, so askPagesToClose() begins with
    // the main page.
    m_pages.prepend(page);
    m_document = nextDocument();
    // A new load outdates the old document: clicks on its notices no longer match m_document, and
    // its badge count is dropped.
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        m_document = nextDocument();
        setAppBadge(0);
    });
    connect(page, &BrowserPage::appBadgeChanged, this, &Browser::setAppBadge);
    wire(page);
    connect(page, &QWebEnginePage::titleChanged, this, &Browser::titleChanged);
    // Only the state is noted here; this handler neither accepts nor rejects the request.
    connect(page, &QWebEnginePage::fullScreenRequested, this,
            [this](const QWebEngineFullScreenRequest &request) { m_fullScreen = request.toggleOn(); });
    watchContextMenu(page);
    // Emitted before the first load, so that directly connected slots can still set up the page.
    Q_EMIT afterCreated();
    page->load(defaultUrl);
    return true;
}

void Browser::wire(BrowserPage *page)
{
    // Each consent moves the round on to the next page; the last one finds the list empty and ends
    // it with pagesMayClose(). A refusal below drops the pages not yet asked.
    connect(page, &BrowserPage::closeAllowed, this, [this] {
        if (!askNextPage()) Q_EMIT pagesMayClose();
    });
    connect(page, &BrowserPage::closeRefused, this, [this] {
        m_asking.clear();
        Q_EMIT pageStays();
    });
    connect(page, &BrowserPage::leaveQuestionAsked, this, &Browser::leaveQuestionAsked);
    connect(page, &BrowserPage::consoleMessage, this,
            [this, page](int level, const QString &message, int line, const QString &source) {
                // Messages of adopted pages carry document 0, which dispatchNoticeClick() refuses.
                Q_EMIT consoleMessage(page, page == mainPage() ? m_document : 0, level, message, line, source);
            });
}

void Browser::setAutoplayRule(QWebEngineProfile *profile, std::function<bool(const QUrl &)> allowed)
{
    BrowserPage::setAutoplayRule(profile, std::move(allowed));
}

// Pages are asked one at a time. With two pages, the first one's consent asks the second, and the
// second one's emits pagesMayClose(). False means there was no page to ask, and then no signal
// follows.
bool Browser::askPagesToClose()
{
    m_asking = m_pages;
    return askNextPage();
}

bool Browser::askNextPage()
{
    while (!m_asking.isEmpty()) {
        // The page leaves the list before it is asked, so even an answer given within askToClose()
        // goes on to the next page. Pages deleted meanwhile read as null and are skipped.
        if (const QPointer<BrowserPage> page = m_asking.takeFirst()) {
            page->askToClose();
            return true;
        }
    }
    return false;
}

// detail is put into the script as it stands, so it must be a complete JavaScript expression such
// as JSON. A click from document 4 is refused once document 5 is loading. True means the script
// was handed to the engine, not that the page reacted.
bool Browser::dispatchNoticeClick(const QString &detail, quint64 document)
{
    QWebEnginePage *page = mainPage();
    if (!page || document == 0 || document != m_document) return false;
    page->runJavaScript(
        QStringLiteral("window.dispatchEvent(new CustomEvent('velmora-notice-click', {detail: %1}));").arg(detail),
        QWebEngineScript::MainWorld);
    return true;
}

// An adopted page joins the close questions and the console messages, but its title, badge and
// full screen requests are not connected here. It needs its view before this call, or
// watchContextMenu() does nothing.
QWebEnginePage *Browser::adoptPage(BrowserPage *page)
{
    if (!page) return nullptr;
    m_pages.append(page);
    wire(page);
    connect(page, &QWebEnginePage::loadProgress, this, &Browser::adoptedPageProgress);
    watchContextMenu(page);
    return page;
}

void Browser::watchContextMenu(QWebEnginePage *page)
{
    QWebEngineView *view = QWebEngineView::forPage(page);
    if (!view) return;
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, page = QPointer<QWebEnginePage>(page)](const QPoint &point) {
                if (page) Q_EMIT contextMenuRequested(page, point);
            });
}

QMenu *Browser::createStandardContextMenu(QWebEnginePage *page, QWidget *parent) const
{
    QWebEngineView *view = page ? QWebEngineView::forPage(page) : nullptr;
    if (!view || !view->lastContextMenuRequest()) return nullptr;
    QMenu *menu = view->createStandardContextMenu();
    // The flags are passed on because setParent() with a parent alone would clear them and turn
    // the popup into an embedded child widget.
    menu->setParent(parent, menu->windowFlags());
    return menu;
}

QWidget *Browser::viewOf(QWebEnginePage *page)
{
    return page ? QWebEngineView::forPage(page) : nullptr;
}

// The engine's widget that takes the input is the view's focus proxy, so the object must be that
// proxy and a direct child of the view.
bool Browser::isPageInputWidget(const QObject *object)
{
    const auto *view = object ? qobject_cast<const QWebEngineView *>(object->parent()) : nullptr;
    return view && view->focusProxy() == object;
}

bool Browser::reloadPageIn(QWidget *window)
{
    if (!window) return false;
    QList<QWebEngineView *> views = window->findChildren<QWebEngineView *>();
    // findChildren() does not return the window itself, which may be a view too.
    if (auto *self = qobject_cast<QWebEngineView *>(window)) views.prepend(self);
    QWebEngineView *chosen = nullptr;
    for (QWebEngineView *view : std::as_const(views)) {
        // Developer tools views hold a plain QWebEnginePage, so the cast leaves them out.
        if (!qobject_cast<BrowserPage *>(view->page()) || !view->isVisible()) continue;
        // The first visible view is the fallback; a later one replaces it only when it or its
        // proxy has the focus.
        if (!chosen || view->hasFocus() || (view->focusProxy() && view->focusProxy()->hasFocus())) chosen = view;
    }
    if (!chosen) return false;
    chosen->page()->triggerAction(QWebEnginePage::Reload);
    return true;
}

double Browser::zoomFactor() const
{
    const QWebEnginePage *page = mainPage();
    return page ? page->zoomFactor() : 1.0;
}

bool Browser::canZoomIn() const
{
    // zoomFactor() gives 1.0 without a page, so the factor alone would not tell that there is
    // nothing to zoom.
    return initialized() && ZoomLadder::canStepUp(zoomFactor());
}

bool Browser::canZoomOut() const
{
    return initialized() && ZoomLadder::canStepDown(zoomFactor());
}

bool Browser::canResetZoom() const
{
    return initialized() && !ZoomLadder::same(zoomFactor(), ZoomLadder::resetFactor);
}

void Browser::zoomIn()
{
    if (ZoomLadder::canStepUp(zoomFactor())) setZoomFactor(ZoomLadder::stepUp(zoomFactor()));
}

void Browser::zoomOut()
{
    if (ZoomLadder::canStepDown(zoomFactor())) setZoomFactor(ZoomLadder::stepDown(zoomFactor()));
}

void Browser::resetZoom()
{
    setZoomFactor(ZoomLadder::resetFactor);
}

void Browser::setZoomFactor(double factor)
{
    if (QWebEnginePage *page = mainPage()) page->setZoomFactor(factor);
}

bool Browser::audioMuted() const
{
    const QWebEnginePage *page = mainPage();
    return page && page->isAudioMuted();
}

void Browser::setAudioMuted(bool muted)
{
    if (QWebEnginePage *page = mainPage()) page->setAudioMuted(muted);
}

QString Browser::title() const
{
    const QWebEnginePage *page = mainPage();
    return page ? page->title() : QString();
}

void Browser::setAppBadge(qint64 count)
{
    // Repeated counts stay silent, such as the reset at each load when no badge was set.
    if (count == m_appBadge) return;
    m_appBadge = count;
    Q_EMIT appBadgeChanged(count);
}

void Browser::exitFullScreen()
{
    if (QWebEnginePage *page = mainPage()) page->triggerAction(QWebEnginePage::ExitFullScreen);
}

QWidget *Browser::createDevToolsView(QWebEnginePage *page, QWidget *parent)
{
    if (!page) return nullptr;
    auto *view = new QWebEngineView(parent);
    auto *tools = new QWebEnginePage(m_profile, view);
    view->setPage(tools);
    // Tying the tools to the page must be undone when the view goes. There, tools serves only as
    // an address to compare, as it may be gone by then; the comparison leaves newer tools
    // attached.
    page->setDevToolsPage(tools);
    // The view's page goes with it; the inspected page must not keep a pointer to it.
    connect(view, &QObject::destroyed, page, [page = QPointer<QWebEnginePage>(page), tools] {
        if (page && page->devToolsPage() == tools) page->setDevToolsPage(nullptr);
    });
    return view;
}

void Browser::closeDevTools(QWebEnginePage *page)
{
    if (page && page->devToolsPage()) page->setDevToolsPage(nullptr);
}

// The action takes no position and works on the last context menu request. So point must be that
// request's position, or a different element would be inspected.
bool Browser::inspectElementAt(QWebEnginePage *page, const QPoint &point)
{
    QWebEngineView *view = page ? QWebEngineView::forPage(page) : nullptr;
    if (!view || !page->devToolsPage() || !view->lastContextMenuRequest() ||
        view->lastContextMenuRequest()->position() != point)
        return false;
    page->triggerAction(QWebEnginePage::InspectElement);
    return true;
}

void Browser::focusPage()
{
    if (m_view) m_view->setFocus(Qt::OtherFocusReason);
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

// Null before createBrowser() and after the host has deleted the view, so callers check it.
QWebEnginePage *Browser::mainPage() const
{
    return m_view ? m_view->page() : nullptr;
}

BrowserPage *Browser::mainBrowserPage() const
{
    return qobject_cast<BrowserPage *>(mainPage());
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
    // Emptied at once, so pages() no longer lists pages that still wait for their deletion.
    m_pages.clear();
    for (const QPointer<BrowserPage> &page : pages)
        if (page) page->deleteLater();
    QMetaObject::invokeMethod(this, &Browser::allBrowsersClosed, Qt::QueuedConnection);
}

} // namespace browser
