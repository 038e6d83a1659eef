#pragma once

#include "downloads/DownloadClient.h"

#include <QWidget>

class QWebEnginePage;
class QWebEngineView;

namespace windows {

// A plain window for a page that a page opened with window features (`window.open(url, name,
// 'width=…')`): a view of the page filling the window, whose caption follows the page's title, and whose
// page's downloads follow the child windows' rules. A window that was opened only for a download goes
// once the file was handed on.
class PlainBrowserWindow : public QWidget, public downloads::DownloadClient {
    Q_OBJECT
    Q_INTERFACES(downloads::DownloadClient)
public:
    explicit PlainBrowserWindow(QWidget *owner);

    // The view, the parent of the page it is to show.
    QWebEngineView *view() const { return m_view; }
    // Shows page, whose parent is the view.
    void setPage(QWebEnginePage *page);
    QWebEnginePage *page() const;

    void showDownloadCaption(const QString &caption) override;
    void downloadDone() override;

private:
    QWebEngineView *m_view;
};

} // namespace windows
