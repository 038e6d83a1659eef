#pragma once

#include "tools/Host.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QUrl;
class QWebEnginePage;

namespace tools {

// "Download image...": an image fetched through the main page's own connection (its cookies, its proxy),
// saved as PNG where the user says.
class ImageDownload : public QObject {
    Q_OBJECT
public:
    explicit ImageDownload(Host host, QObject *parent = nullptr);

    void attach(QWebEnginePage *page);

    void askDownloadImage();
    void downloadImage(const QUrl &url);

    // The last segment of url's path: the text after its last "/", or the whole path without one.
    static QString proposedFileName(const QUrl &url);

private:
    void readImageStream(const QString &handle, QByteArray data, const QString &name);
    void imageDownloaded(const QByteArray &bytes, const QString &name);

    Host m_host;
    QPointer<QWebEnginePage> m_page;
};

} // namespace tools
