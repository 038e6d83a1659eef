/*
 * Decides where a page that asks for a new window ends up, keeping one hidden child window ready
 * in FChildForm so that such a request can be answered at once. New-tab requests go to that spare;
 * the others get a plain window built on the spot, whose own requests come back to the same slot.
 * Once a spare is handed out, a queued step shows it and builds its replacement. The shutdown
 * functions look for children among the application's top-level widgets, because FChildForm
 * follows just the newest one.
 */
#include "popups/TPopupRouter.h"

#include "browser/BrowserPage.h"
#include "popups/IPopupHost.h"
#include "popups/TK_NewBlank.h"

#include <QApplication>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineView>

namespace {
const QString ShowFileAddress = QStringLiteral("/_showfile.php?");
}

TPopupRouter::TPopupRouter(IPopupHost *host, QObject *parent) : QObject(parent), m_host(host) {}

TPopupRouter::~TPopupRouter() = default;

void TPopupRouter::attachMainPage(QWebEnginePage *page)
{
    connect(page, &QWebEnginePage::newWindowRequested, this, &TPopupRouter::Chromium1BeforePopup);
    if (!FChildForm) CreateSpare();
}

void TPopupRouter::CreateSpare()
{
    FChildForm = new TK_NewBlank(this, m_host->HostProfile(), m_host->HostWindow());
}

void TPopupRouter::Chromium1BeforePopup(QWebEngineNewWindowRequest &request)
{
    if (request.destination() != QWebEngineNewWindowRequest::InNewTab) {
        OpenInPlainWindow(request);
        return;
    }
    // Both sizes stay 0, meaning no size given, for the file-showing address. Otherwise a client
    // area of 1200 by 801 gives 900 by 600, the fraction being cut off.
    int AWidth = 0;
    int AHeight = 0;
    if (!request.requestedUrl().toString().contains(ShowFileAddress)) {
        const QSize client = m_host->HostClientSize();
        AWidth = int(client.width() * 0.75);
        AHeight = int(client.height() * 0.75);
    }
    CreateClientHandler(request, AWidth, AHeight); // no child: the request stays unanswered, nothing opens
}

void TPopupRouter::OpenInPlainWindow(QWebEngineNewWindowRequest &request)
{
    // The engine opens no window by itself: the page gets a plain window as a further browser of the
    // main component, which routes its own requests the same way.
    auto *view = new QWebEngineView(m_host->HostWindow());
    view->setWindowFlag(Qt::Window);
    view->setAttribute(Qt::WA_DeleteOnClose);
    auto *page = new browser::BrowserPage(m_host->HostProfile(), view);
    view->setPage(page);
    connect(page, &QWebEnginePage::newWindowRequested, this, &TPopupRouter::Chromium1BeforePopup);
    connect(page, &QWebEnginePage::windowCloseRequested, view, &QWidget::close);
    m_host->AdoptPage(page);
    request.openIn(page);
    const QRect geometry = request.requestedGeometry();
    // Width and height fall back separately: a request for 0 by 300 opens at 800 by 300. A
    // position of 0,0 counts as not given.
    view->resize(geometry.width() > 0 ? geometry.width() : 800, geometry.height() > 0 ? geometry.height() : 600);
    if (geometry.x() != 0 || geometry.y() != 0) view->move(geometry.topLeft());
    view->show();
}

bool TPopupRouter::CreateClientHandler(QWebEngineNewWindowRequest &request, int AWidth, int AHeight)
{
    if (!FChildForm || !FChildForm->CreateClientHandler(request, AWidth, AHeight)) return false;
    // Queued, so the window is shown and the next browser built after the request's handler has
    // returned. Until then FChildForm still points to the window just used, which refuses a second
    // page.
    QMetaObject::invokeMethod(this, &TPopupRouter::CreateNextChildMsg, Qt::QueuedConnection);
    return true;
}

void TPopupRouter::CreateNextChildMsg()
{
    TK_NewBlank *child = FChildForm.data();
    if (child) {
        child->ApplyPopupFeatures();
        child->show();
    }
    // A new spare is made even if the child was destroyed before this call ran. It comes before
    // the signal, so listeners already find the replacement in spare().
    CreateSpare();
    if (child) Q_EMIT childShown(child);
}

int TPopupRouter::GetPopupChildCount() const
{
    int count = 0;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (const auto *child = qobject_cast<const TK_NewBlank *>(*it); child && child->ClientInitialized()) ++count;
    return count;
}

void TPopupRouter::ClosePopupChildren()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The closes are queued with the child as context, so one that is destroyed before its turn
    // simply drops its call.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (auto *child = qobject_cast<TK_NewBlank *>(*it); child && child->ClientInitialized() && !child->Closing())
            QMetaObject::invokeMethod(child, &QWidget::close, Qt::QueuedConnection);
}

// With two children left, the first notice still counts one and does nothing; the second counts
// zero and closes the host. The sender must therefore have stopped counting by the time it calls.
void TPopupRouter::ChildDestroyedMsg()
{
    // A later notice finds the main window closing already.
    if (m_host->HostClosingChildren() && !m_host->HostClosing() && GetPopupChildCount() == 0) m_host->HostCloseAgain();
}
