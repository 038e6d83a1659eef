#pragma once

#include <QObject>
#include <QString>

namespace downloads {

// A window that shows its own page's download in its caption and goes when the file has been handed
// on (the file-showing child window). The dispatcher finds it among the page's parents.
class DownloadClient {
public:
    virtual ~DownloadClient() = default;
    virtual void showDownloadCaption(const QString &caption) = 0;
    // The file was saved and opened (or the download cancelled): the window may close.
    virtual void downloadDone() = 0;
};

} // namespace downloads

Q_DECLARE_INTERFACE(downloads::DownloadClient, "com.velmora.alarm.DownloadClient")
