/*
 * Decides in which window a page opened by another page appears. New-tab requests go to a hidden
 * spare child window, other kinds from the main component's pages to a plain window. Once the
 * spare has taken a page, createNextChild() shows it from the event loop and makes the next spare.
 * At shutdown closeChildren() asks the children to close, and their notices reach
 * onChildDestroyed(), which tells the host when none is left.
 */
#include "windows/ChildWindowRouter.h"

#include "browser/BrowserPage.h"
#include "windows/ChildBrowserWindow.h"
#include "windows/ChildWindowHost.h"
#include "windows/PlainBrowserWindow.h"

#include <QApplication>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineView>

namespace windows {

namespace {
// A new-tab request whose address contains this text gets no outer size, and so no navigation bar.
const QString ShowFileAddress = QStringLiteral("/_showfile.php?");
}

ChildWindowRouter::ChildWindowRouter(ChildWindowHost *host, QObject *parent) : QObject(parent), m_host(host) {}

ChildWindowRouter::~ChildWindowRouter() = default;

void ChildWindowRouter::attachMainPage(QWebEnginePage *page)
{
    connect(page, &QWebEnginePage::newWindowRequested, this, &ChildWindowRouter::onNewWindowRequested);
    if (m_spare) return;
    // A loading page gets its spare window once it has loaded: making the window's view and page is
    // no step on the way to the page's first request.
    if (page->isLoading())
        connect(
            page, &QWebEnginePage::loadFinished, this,
            [this] {
                // A request made during loading may have created the spare already.
                if (!m_spare) createSpare();
            },
            Qt::SingleShotConnection);
    else
        createSpare();
}

void ChildWindowRouter::createSpare()
{
    m_spare = new ChildBrowserWindow(this, m_host->profile(), m_host->window());
}

void ChildWindowRouter::onNewWindowRequested(QWebEngineNewWindowRequest &request)
{
    if (request.destination() != QWebEngineNewWindowRequest::InNewTab) {
        openInPlainWindow(request);
        return;
    }
    int width = 0;
    int height = 0;
    if (!request.requestedUrl().toString().contains(ShowFileAddress)) {
        const QSize client = m_host->clientSize();
        // Three quarters of the main window's client size, cut to whole pixels: 1366 × 768 gives
        // 1024 × 576.
        width = int(client.width() * 0.75);
        height = int(client.height() * 0.75);
    }
    takeRequest(request, width, height); // no child: the request stays unanswered, nothing opens
}

void ChildWindowRouter::openInPlainWindow(QWebEngineNewWindowRequest &request)
{
    // The engine opens no window by itself: the page gets a plain window as a further browser of the
    // main component, which routes its own requests the same way.
    auto *window = new PlainBrowserWindow(m_host->window());
    auto *page = new browser::BrowserPage(m_host->profile(), window->view());
    window->setPage(page);
    connect(page, &QWebEnginePage::newWindowRequested, this, &ChildWindowRouter::onNewWindowRequested);
    connect(page, &QWebEnginePage::windowCloseRequested, window, &QWidget::close);
    // The host adopts the page before openIn() starts it.
    m_host->adoptPage(page);
    request.openIn(page);
    const QRect geometry = request.requestedGeometry();
    window->resize(geometry.width() > 0 ? geometry.width() : 800, geometry.height() > 0 ? geometry.height() : 600);
    // A position of (0, 0) counts as not given and leaves the placing to the system.
    if (geometry.x() != 0 || geometry.y() != 0) window->move(geometry.topLeft());
    window->show();
}

bool ChildWindowRouter::takeRequest(QWebEngineNewWindowRequest &request, int width, int height)
{
    if (!m_spare) createSpare();
    // Until createNextChild() has run, m_spare is still the window just filled, so a further
    // request in that time is refused.
    if (!m_spare || !m_spare->takeRequest(request, width, height)) return false;
    // Queued, so that the engine's request is finished before the window is shown.
    QMetaObject::invokeMethod(this, &ChildWindowRouter::createNextChild, Qt::QueuedConnection);
    return true;
}

void ChildWindowRouter::createNextChild()
{
    // Kept apart because createSpare() replaces m_spare; null when the window has gone since the
    // request.
    ChildBrowserWindow *child = m_spare.data();
    if (child) {
        child->applyPopupFeatures();
        child->show();
    }
    createSpare();
    // Sent last, when the next spare is ready for a request that a receiver may cause.
    if (child) Q_EMIT childShown(child);
}

int ChildWindowRouter::childCount() const
{
    int count = 0;
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The spare is left out, as it holds no page yet; a hidden window that is still closing counts
    // until it is destroyed.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (const auto *child = qobject_cast<const ChildBrowserWindow *>(*it); child && child->clientInitialized())
            ++count;
    return count;
}

void ChildWindowRouter::closeChildren()
{
    // The closes are queued, so no window goes while the list is being walked.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (auto *child = qobject_cast<ChildBrowserWindow *>(*it);
            child && child->clientInitialized() && !child->closing())
            QMetaObject::invokeMethod(child, &QWidget::close, Qt::QueuedConnection);
}

// Of two children going one after the other, the first notice counts 1 and does nothing, the
// second counts 0 and reports.
void ChildWindowRouter::onChildDestroyed()
{
    // A later notice finds the main window closing already.
    if (m_host->closingChildren() && !m_host->closing() && childCount() == 0) m_host->childWindowGone();
}

} // namespace windows
