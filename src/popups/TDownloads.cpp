#include "popups/TDownloads.h"

#include "popups/DownloadFiles.h"
#include "popups/IPopupHost.h"
#include "popups/TK_NewBlank.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

TDownloads::TDownloads(IPopupHost *host, QObject *parent) : QObject(parent), m_host(host)
{
    connect(m_host->HostProfile(), &QWebEngineProfile::downloadRequested, this, &TDownloads::Chromium1BeforeDownload);
}

void TDownloads::Chromium1BeforeDownload(QWebEngineDownloadRequest *download)
{
    if (download->state() != QWebEngineDownloadRequest::DownloadRequested) return;
    // Child windows save their own downloads; the engine's own downloads (page()-less) are not ours.
    if (!download->page() || TK_NewBlank::ofPage(download->page())) return;
    // The main browser's other windows may ask, but only the main page's downloads go ahead.
    if (!FAllowDownloads || download->page() != m_mainPage) {
        download->cancel();
        return;
    }
    const QString folder = DownloadFiles::PathToMyDocuments();
    const QString proposed =
        DownloadFiles::FreePath(DownloadFiles::TargetPath(folder, DownloadFiles::DownloadName(download, folder)));

    QFileDialog dialog(m_host->HostWindow());
    m_dialog = &dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // An existing file is never replaced (the chosen name is made free below), so no overwrite question.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    const QFileInfo info(proposed);
    if (info.isAbsolute()) dialog.setDirectory(info.path());
    dialog.selectFile(info.fileName());
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    m_dialog = nullptr;
    if (!accepted) {
        download->cancel();
        return;
    }
    const QFileInfo target(DownloadFiles::FreePath(dialog.selectedFiles().constFirst()));
    download->setDownloadDirectory(target.path());
    download->setDownloadFileName(target.fileName());
    connect(download, &QWebEngineDownloadRequest::stateChanged, this,
            [this, download] { Chromium1DownloadUpdated(download); });
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this,
            [this, download] { Chromium1DownloadUpdated(download); });
    download->accept();
}

void TDownloads::Chromium1DownloadUpdated(QWebEngineDownloadRequest *download)
{
    const QString text = DownloadFiles::ProgressText(download);
    if (!text.isEmpty()) m_host->ShowStatusText(text);
}
