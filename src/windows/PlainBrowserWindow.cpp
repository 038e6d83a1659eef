#include "windows/PlainBrowserWindow.h"

#include <QWebEngineHistory>

namespace windows {

PlainBrowserWindow::PlainBrowserWindow(QWidget *owner) : QWebEngineView(owner)
{
    setObjectName(QStringLiteral("plainBrowserWindow"));
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    // Until the page has a title, the window has no name of its own (not the executable's).
    setWindowTitle(QStringLiteral("Velmora Alarm"));
    connect(this, &QWebEngineView::titleChanged, this, [this](const QString &title) {
        if (!title.isEmpty()) setWindowTitle(title);
    });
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
