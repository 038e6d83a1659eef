/*
 * Hosts a page that another page opened, from hidden spare to closed window. The constructor
 * builds the widgets without a page; takeRequest() supplies the page once and connects its
 * signals, then applyPopupFeatures() sizes and centres the window before it is shown. Closing
 * takes several turns of the event loop: closeEvent() hides the window and refuses,
 * onCloseRequested() has the page deleted, and onBrowsersClosed() closes the window again, this
 * time for good. The flags m_closing and m_canClose carry the state between these steps.
 */
#include "windows/ChildBrowserWindow.h"

#include "browser/BrowserPage.h"
#include "windows/ChildWindowHost.h"
#include "windows/ChildWindowRouter.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace windows {

namespace {
constexpr int NavBarHeight = 41;
// The least width and height a requested size can lead to: a request for 40 × 300 gives 100 × 300.
constexpr int MinimumSide = 100;
} // namespace

ChildBrowserWindow::ChildBrowserWindow(ChildWindowRouter *router, QWebEngineProfile *profile, QWidget *owner)
    : QWidget(owner, Qt::Window), m_router(router), m_profile(profile)
{
    setObjectName(QStringLiteral("childBrowserWindow"));
    setWindowTitle(QStringLiteral("Browser"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    m_navigationBar = new QWidget(this);
    m_navigationBar->setFixedHeight(NavBarHeight);
    auto *NavButtonPnl = new QWidget(m_navigationBar);
    NavButtonPnl->setFixedWidth(105);
    const auto makeButton = [NavButtonPnl, this](QStyle::StandardPixmap icon, int x) {
        auto *button = new QPushButton(style()->standardIcon(icon), QString(), NavButtonPnl);
        // The buttons stand 6 pixels apart (8 + 25 + 6 = 39, 39 + 25 + 6 = 70), and 8 pixels above
        // and below them fill the bar's height of 41.
        button->setGeometry(x, 8, 25, 25);
        return button;
    };
    m_backButton = makeButton(QStyle::SP_ArrowBack, 8);
    m_forwardButton = makeButton(QStyle::SP_ArrowForward, 39);
    m_reloadButton = makeButton(QStyle::SP_BrowserReload, 70);
    auto *URLEditPnl = new QWidget(m_navigationBar);
    m_urlButton = new QPushButton(URLEditPnl);
    auto *urlLayout = new QHBoxLayout(URLEditPnl);
    urlLayout->setContentsMargins(0, 8, 8, 8);
    urlLayout->addWidget(m_urlButton);
    auto *navLayout = new QHBoxLayout(m_navigationBar);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->setSpacing(0);
    navLayout->addWidget(NavButtonPnl);
    navLayout->addWidget(URLEditPnl, 1);
    // Shown only when takeRequest() is given an outer size.
    m_navigationBar->hide();

    m_view = new QWebEngineView(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_navigationBar);
    layout->addWidget(m_view, 1);
    resize(352, 256);

    connect(m_backButton, &QPushButton::clicked, this, &ChildBrowserWindow::goBack);
    connect(m_forwardButton, &QPushButton::clicked, this, &ChildBrowserWindow::goForward);
    connect(m_reloadButton, &QPushButton::clicked, this, &ChildBrowserWindow::reload);
    connect(m_urlButton, &QPushButton::clicked, this, &ChildBrowserWindow::copyAddress);
}

ChildBrowserWindow::~ChildBrowserWindow()
{
    // The view lets go of the page before the page is deleted, and both happen while the window's
    // other children still exist.
    if (m_page) {
        m_view->setPage(nullptr);
        delete m_page.data();
    }
    // Queued, so that the router counts the children after this window has gone; a direct call
    // would still find this one among them. A spare that never held a page sends no notice.
    if (m_clientInitialized && m_router)
        QMetaObject::invokeMethod(m_router.data(), &ChildWindowRouter::onChildDestroyed, Qt::QueuedConnection);
}

ChildBrowserWindow *ChildBrowserWindow::ofPage(const QObject *page)
{
    // The search works because takeRequest() makes the page a child of its window; it starts with
    // the object itself, so a window passed in finds itself.
    for (const QObject *o = page; o; o = o->parent())
        if (auto *child = qobject_cast<ChildBrowserWindow *>(const_cast<QObject *>(o))) return child;
    return nullptr;
}

bool ChildBrowserWindow::takeRequest(QWebEngineNewWindowRequest &request, int width, int height)
{
    // The flag stays set after the page has gone, so a window is used for one request in its life.
    if (m_clientInitialized) return false;
    m_clientInitialized = true;
    m_popupFeatures = request.requestedGeometry();
    // Set only now: closing an unused spare does not delete it.
    setAttribute(Qt::WA_DeleteOnClose);

    m_page = new browser::BrowserPage(m_profile, this);
    m_view->setPage(m_page);
    connect(m_page, &QWebEnginePage::newWindowRequested, this, &ChildBrowserWindow::onNewWindowRequested);
    connect(m_page, &QWebEnginePage::loadFinished, this, &ChildBrowserWindow::onLoadFinished);
    connect(m_page, &QWebEnginePage::titleChanged, this, &ChildBrowserWindow::onTitleChanged);
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, &ChildBrowserWindow::onCloseRequested);
    // The watching and the connections above come before openIn(), so that nothing the new page
    // signals from its start is missed.
    if (m_router) m_router->host()->watchRenderer(m_page);
    request.openIn(m_page);

    if (width > 0 && height > 0) {
        // The frame is not known before the window manager has framed the window: start from the
        // main window's frame and correct once this window has its own.
        const QWidget *owner = parentWidget();
        const QSize frame = owner ? owner->frameGeometry().size() - owner->size() : QSize();
        m_outerSize = QSize(width, height);
        // An outer size of 900 × 600 with an owner's frame of 16 × 39 gives a client area of 884 ×
        // 561.
        resize(m_outerSize - frame);
        m_navigationBar->show();
    }
    return true;
}

void ChildBrowserWindow::applyPopupFeatures()
{
    // A requested position is not applied: the window is centred when it first shows.
    if (m_popupFeatures.width() > 0) resize(qMax(m_popupFeatures.width(), MinimumSide), height());
    // Width and height are applied independently; one that was not given keeps its current value.
    if (m_popupFeatures.height() > 0) resize(width(), qMax(m_popupFeatures.height(), MinimumSide));
    centerOnScreen();
    if (m_outerSize.isValid()) {
        // The router shows the window right after this call, so the timer fires when the window
        // may have its own frame. The outer size then replaces a size the page requested.
        QTimer::singleShot(0, this, [this] {
            const QSize frame = frameGeometry().size() - size();
            // A frame with no extent in either direction counts as empty, and the first estimate
            // is kept.
            if (!frame.isEmpty()) {
                resize(m_outerSize - frame);
                centerOnScreen();
            }
        });
    }
}

void ChildBrowserWindow::centerOnScreen()
{
    const QWidget *owner = parentWidget();
    const QScreen *screen = owner ? owner->screen() : this->screen();
    if (!screen) return;
    // A hidden window has no frame of its own yet, so the owner's frame stands in for it.
    const QSize frame = isVisible() ? frameGeometry().size() - size()
                                    : (owner ? owner->frameGeometry().size() - owner->size() : QSize());
    const QSize outer = size() + frame;
    const QRect area = screen->availableGeometry();
    // An outer size of 900 × 600 on a 1920 × 1040 area at the origin lands at (510, 220).
    move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

void ChildBrowserWindow::onNewWindowRequested(QWebEngineNewWindowRequest &request)
{
    switch (request.destination()) {
    case QWebEngineNewWindowRequest::InNewDialog:
        // The router opens the dialog in its spare window, not in this one; the zeros mean no
        // outer size and no navigation bar.
        if (m_router) m_router->takeRequest(request, 0, 0);
        break;
    case QWebEngineNewWindowRequest::InNewTab:
    case QWebEngineNewWindowRequest::InNewBackgroundTab:
    case QWebEngineNewWindowRequest::InNewWindow:
        // Left unanswered: nothing opens.
        break;
    }
}

void ChildBrowserWindow::closeEvent(QCloseEvent *event)
{
    // Runs once per window. With a page present the event is ignored below and the close is
    // repeated after the page's deletion; without one, as when the page closed itself first, the
    // window may close at once.
    if (!m_closing) {
        m_closing = true;
        hide();
        if (m_page)
            onCloseRequested();
        else
            m_canClose = true;
    }
    if (m_canClose)
        event->accept();
    else
        event->ignore();
}

void ChildBrowserWindow::onCloseRequested()
{
    // The page (the browser) goes first; the window follows from the event loop once it is gone.
    if (!m_page) return;
    m_view->setPage(nullptr);
    m_page->deleteLater();
    // Connecting after deleteLater() is early enough, as the deletion waits for the event loop.
    // The queued connection lets the page's destructor finish before the window closes.
    connect(m_page, &QObject::destroyed, this, &ChildBrowserWindow::onBrowsersClosed, Qt::QueuedConnection);
}

void ChildBrowserWindow::onBrowsersClosed()
{
    m_canClose = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void ChildBrowserWindow::onLoadFinished()
{
    // An empty address leaves the previous text, which is also what copyAddress() copies.
    if (m_page && !m_page->url().isEmpty()) m_urlButton->setText(m_page->url().toString());
}

void ChildBrowserWindow::onTitleChanged(const QString &title)
{
    setWindowTitle(title);
}

void ChildBrowserWindow::copyAddress()
{
    QGuiApplication::clipboard()->setText(m_urlButton->text());
    QToolTip::showText(m_urlButton->mapToGlobal(m_urlButton->rect().bottomLeft()), tr("<b>URL</b><br>Kopyalandı"), this,
                       QRect(), 1000);
}

void ChildBrowserWindow::goBack()
{
    if (m_page) m_page->triggerAction(QWebEnginePage::Back);
}

void ChildBrowserWindow::goForward()
{
    if (m_page) m_page->triggerAction(QWebEnginePage::Forward);
}

void ChildBrowserWindow::reload()
{
    if (m_page) m_page->triggerAction(QWebEnginePage::Reload);
}

browser::BrowserPage *ChildBrowserWindow::page() const
{
    return m_page.data();
}

void ChildBrowserWindow::showDownloadCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void ChildBrowserWindow::downloadDone()
{
    // Takes the same staged way as a close by the user.
    close();
}

} // namespace windows
