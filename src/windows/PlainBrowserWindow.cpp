#include "windows/PlainBrowserWindow.h"

#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace windows {

PlainBrowserWindow::PlainBrowserWindow(QWidget *owner) : QWidget(owner), m_view(new QWebEngineView(this))
{
    setObjectName(QStringLiteral("plainBrowserWindow"));
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    // Until the page has a title, the window has no name of its own (not the executable's).
    setWindowTitle(QStringLiteral("Velmora Alarm"));
    connect(m_view, &QWebEngineView::titleChanged, this, [this](const QString &title) {
        if (!title.isEmpty()) setWindowTitle(title);
    });
}

void PlainBrowserWindow::setPage(QWebEnginePage *page)
{
    m_view->setPage(page);
}

QWebEnginePage *PlainBrowserWindow::page() const
{
    return m_view->page();
}

void PlainBrowserWindow::showDownloadCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void PlainBrowserWindow::downloadDone()
{
    // A window that shows a document of its own stays open.
    if (!page() || page()->history()->count() == 0 || page()->url().isEmpty()) close();
}

} // namespace windows
