#include "downloads/DownloadDispatcher.h"

#include "downloads/DownloadClient.h"
#include "downloads/DownloadFiles.h"
#include "platform/DesktopFiles.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUuid>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace downloads {

// One download of the main page, from the engine's request to the file under the name the user chose.
class DownloadDispatcher::MainSave : public QObject {
public:
    MainSave(DownloadDispatcher *owner, QWebEngineDownloadRequest *download, const QString &proposed)
        : QObject(owner), m_owner(owner), m_download(download), m_proposed(proposed)
    {
        auto *dialog = new QFileDialog(owner->m_dialogParent);
        m_dialog = dialog;
        owner->m_dialog = dialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // An existing file is never replaced (the chosen name is made free when the file is moved), so
        // no overwrite question.
        dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        const QFileInfo info(proposed);
        if (info.isAbsolute()) dialog->setDirectory(info.path());
        dialog->selectFile(info.fileName());
        connect(dialog, &QFileDialog::finished, this, [this, dialog](int result) {
            answered(result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString());
        });
        connect(download, &QWebEngineDownloadRequest::stateChanged, this, &MainSave::updated);
        connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this, &MainSave::updated);
        connect(download, &QObject::destroyed, this, &QObject::deleteLater);
        dialog->open();
    }

    ~MainSave() override
    {
        if (m_dialog) m_dialog->deleteLater();
    }

private:
    enum class Answer { Waiting, Save, Refused };

    QString shownPath() const { return m_answer == Answer::Save ? m_target : m_proposed; }

    void answered(const QString &chosen)
    {
        if (m_answer != Answer::Waiting) return;
        if (chosen.isEmpty()) {
            m_answer = Answer::Refused;
            if (!m_download) return deleteLater();
            if (m_download->state() == QWebEngineDownloadRequest::DownloadCompleted) {
                QFile::remove(DownloadFiles::fullPath(m_download));
                deleteLater();
            } else {
                m_download->cancel();
            }
            return;
        }
        m_answer = Answer::Save;
        m_target = chosen;
        if (m_download && m_download->state() == QWebEngineDownloadRequest::DownloadCompleted)
            finish();
        else
            updated();
    }

    void updated()
    {
        if (!m_download || m_answer == Answer::Refused) {
            if (m_download && m_download->isFinished()) deleteLater();
            return;
        }
        switch (m_download->state()) {
        case QWebEngineDownloadRequest::DownloadCompleted:
            // Kept in the staging folder until the user has chosen.
            if (m_answer == Answer::Save) finish();
            return;
        case QWebEngineDownloadRequest::DownloadInterrupted:
            DownloadFiles::removePartialFile(m_download);
            [[fallthrough]];
        case QWebEngineDownloadRequest::DownloadCancelled:
            m_owner->m_statusText(DownloadFiles::progressText(m_download, shownPath()));
            deleteLater();
            return;
        case QWebEngineDownloadRequest::DownloadInProgress:
            m_owner->m_statusText(DownloadFiles::progressText(m_download, shownPath()));
            return;
        case QWebEngineDownloadRequest::DownloadRequested:
            return;
        }
    }

    void finish()
    {
        const QString staged = DownloadFiles::fullPath(m_download);
        const QString target = DownloadFiles::freePath(m_target);
        QFile file(staged);
        if (file.rename(target)) {
            m_owner->m_statusText(DownloadDispatcher::tr("%1 completed").arg(target));
        } else {
            // The file stays where it is rather than being lost.
            m_owner->m_statusText(DownloadDispatcher::tr("%1 could not be saved (%2); the download is in %3")
                                      .arg(target, file.errorString(), staged));
        }
        deleteLater();
    }

    DownloadDispatcher *m_owner;
    QPointer<QWebEngineDownloadRequest> m_download;
    QString m_proposed;
    QString m_target;
    Answer m_answer = Answer::Waiting;
    QPointer<QFileDialog> m_dialog;
};

DownloadDispatcher::DownloadDispatcher(QWebEngineProfile *profile, QWidget *dialogParent, StatusText statusText,
                                       QString stagingFolder, QObject *parent)
    : QObject(parent), m_dialogParent(dialogParent), m_statusText(std::move(statusText)),
      m_stagingFolder(std::move(stagingFolder))
{
    // What an earlier run left there (it ended while a download waited for its name) goes.
    QDir staging(m_stagingFolder);
    if (!m_stagingFolder.isEmpty() && staging.exists())
        for (const QString &name : staging.entryList(QDir::Files | QDir::Hidden | QDir::System))
            staging.remove(name);
    connect(profile, &QWebEngineProfile::downloadRequested, this, &DownloadDispatcher::onDownloadRequested);
}

DownloadDispatcher::~DownloadDispatcher() = default;

void DownloadDispatcher::attachMainPage(QWebEnginePage *page)
{
    m_mainPage = page;
}

QFileDialog *DownloadDispatcher::saveDialog() const
{
    return m_dialog.data();
}

void DownloadDispatcher::onDownloadRequested(QWebEngineDownloadRequest *download)
{
    if (download->state() != QWebEngineDownloadRequest::DownloadRequested) return;
    // The engine's own downloads (without a page) are not ours.
    QObject *page = download->page();
    if (!page) return;
    for (QObject *o = page; o; o = o->parent()) {
        if (auto *client = qobject_cast<DownloadClient *>(o)) {
            startForClient(download, o, client);
            return;
        }
    }
    // The main browser's other windows may ask, but only the main page's downloads go ahead.
    if (!m_allowDownloads || page != m_mainPage) {
        download->cancel();
        return;
    }
    startForMain(download);
}

void DownloadDispatcher::startForClient(QWebEngineDownloadRequest *download, QObject *window, DownloadClient *client)
{
    const QString folder = platform::documentsFolder();
    if (!folder.isEmpty()) QDir().mkpath(folder);
    const QString name = DownloadFiles::downloadName(download, folder);
    client->showDownloadCaption(tr("%1 indiriliyor...").arg(name));
    const QString path = DownloadFiles::freePath(DownloadFiles::targetPath(folder, name));
    // Nothing is written anywhere but straight into the documents folder; the window stays open with
    // the reason.
    if (!QFileInfo(folder).isDir()) {
        client->showDownloadCaption(tr("%1 indirilemedi: Belgeler klasörü bulunamadı").arg(name));
        download->cancel();
        return;
    }
    if (!DownloadFiles::isDirectlyIn(path, folder)) {
        client->showDownloadCaption(tr("%1 indirilemedi: dosya Belgeler klasörünün dışına yazılacaktı").arg(name));
        download->cancel();
        return;
    }
    download->setDownloadDirectory(QFileInfo(path).path());
    download->setDownloadFileName(QFileInfo(path).fileName());
    // The window is the context: once it is gone, its download reports to nobody.
    connect(download, &QWebEngineDownloadRequest::stateChanged, window,
            [this, download, window, client] { clientUpdated(download, window, client); });
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, window,
            [this, download, window, client] { clientUpdated(download, window, client); });
    download->accept();
}

void DownloadDispatcher::clientUpdated(QWebEngineDownloadRequest *download, QObject *window, DownloadClient *client)
{
    const QString path = DownloadFiles::fullPath(download);
    switch (download->state()) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        if (DownloadFiles::isExecutableContent(path)) {
            // Downloaded code is never run unasked: the file stays, its folder is shown, and the window
            // stays open so that the reason can be read.
            client->showDownloadCaption(tr("%1 indirildi; program içerdiği için açılmadı, klasörü açıldı").arg(path));
            platform::openWithSystem(QFileInfo(path).path());
            return;
        }
        client->showDownloadCaption(DownloadFiles::progressText(download));
        platform::openWithSystem(path);
        client->downloadDone();
        break;
    case QWebEngineDownloadRequest::DownloadCancelled:
        client->showDownloadCaption(DownloadFiles::progressText(download));
        client->downloadDone();
        break;
    case QWebEngineDownloadRequest::DownloadInterrupted: {
        // Once: what follows is not for the user any more.
        QObject::disconnect(download, nullptr, window, nullptr);
        // Never resumed, so its partial file would only fill the documents folder.
        DownloadFiles::removePartialFile(download);
        const QString reason =
            DownloadFiles::interruptReasonText(download->interruptReason(), download->interruptReasonString());
        client->showDownloadCaption(tr("%1 indirilemedi, yarıda kesildi: %2").arg(path, reason));
        reportFailure(QFileInfo(path).fileName(), reason);
        break;
    }
    case QWebEngineDownloadRequest::DownloadInProgress:
        client->showDownloadCaption(DownloadFiles::progressText(download));
        break;
    case QWebEngineDownloadRequest::DownloadRequested:
        break;
    }
}

void DownloadDispatcher::reportFailure(const QString &name, const QString &reason)
{
    // Called from the engine's notice of the download's state: the box opens from the event loop, and
    // without a loop of its own.
    QMetaObject::invokeMethod(
        this,
        [this, text = tr("Dosya kaydedilemedi: %1\n\n%2").arg(name, reason)] {
            auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Velmora Alarm"), text, QMessageBox::Ok,
                                        m_dialogParent.data());
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        },
        Qt::QueuedConnection);
}

void DownloadDispatcher::startForMain(QWebEngineDownloadRequest *download)
{
    const QString folder = platform::documentsFolder();
    const QString proposed =
        DownloadFiles::freePath(DownloadFiles::targetPath(folder, DownloadFiles::downloadName(download, folder)));
    if (m_stagingFolder.isEmpty() || !QDir().mkpath(m_stagingFolder)) {
        m_statusText(tr("%1 canceled").arg(proposed));
        download->cancel();
        return;
    }
    download->setDownloadDirectory(m_stagingFolder);
    download->setDownloadFileName(QUuid::createUuid().toString(QUuid::WithoutBraces));
    new MainSave(this, download, proposed);
    download->accept();
}

} // namespace downloads
