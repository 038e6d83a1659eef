#pragma once

#include "downloads/DownloadClient.h"

#include <QWebEngineView>

namespace windows {

// A plain window for a page that a page opened with window features (`window.open(url, name,
// 'width=…')`): its caption follows the page's title, and its page's downloads follow the child
// windows' rules. A window that was opened only for a download goes once the file was handed on.
class PlainBrowserWindow : public QWebEngineView, public downloads::DownloadClient {
    Q_OBJECT
    Q_INTERFACES(downloads::DownloadClient)
public:
    explicit PlainBrowserWindow(QWidget *owner);

    void showDownloadCaption(const QString &caption) override;
    void downloadDone() override;
};

} // namespace windows
