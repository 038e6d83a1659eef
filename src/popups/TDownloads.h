#pragma once

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QWebEnginePage>

class IPopupHost;
class QWebEngineDownloadRequest;

// Downloads of the main browser: allowed or not (`FAllowDownloads`), the target proposed in the
// documents folder in a save dialog, the progress in the status bar. Child windows handle their own.
class TDownloads : public QObject {
    Q_OBJECT
public:
    explicit TDownloads(IPopupHost *host, QObject *parent = nullptr);

    void attachMainPage(QWebEnginePage *page) { m_mainPage = page; }

    bool AllowDownloads() const { return FAllowDownloads; }
    // The page menu's "Allow downloads".
    void Allowdownloads1Click() { FAllowDownloads = !FAllowDownloads; }

    // The save dialog while it is open (it runs inside the engine's call, which needs the answer there).
    QFileDialog *saveDialog() const { return m_dialog.data(); }

private:
    void Chromium1BeforeDownload(QWebEngineDownloadRequest *download);
    void Chromium1DownloadUpdated(QWebEngineDownloadRequest *download);

    IPopupHost *m_host;
    QPointer<QWebEnginePage> m_mainPage;
    QPointer<QFileDialog> m_dialog;
    bool FAllowDownloads = true;
};
