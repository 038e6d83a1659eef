#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QFileDialog;
class QWebEngineDownloadRequest;
class QWebEnginePage;
class QWebEngineProfile;
class QWidget;

namespace downloads {

class DownloadClient;

// Every download of the program's profile:
// - a child window that shows a file (a DownloadClient among the page's parents) saves it in the
//   documents folder under a safe name and opens it, unless it is a program; when that fails midway, its
//   partial file is removed and a message box says why;
// - the main page's downloads, while allowed, are proposed in the documents folder in a save dialog
//   and reported in the status bar (an interrupted one leaves no partial file). The engine needs its answer inside its
//   call, the user's answer comes later: the download starts at once into a staging folder, as browsers do, and the
//   file is moved to the chosen name when both are there;
// - every other download is refused.
class DownloadDispatcher : public QObject {
    Q_OBJECT
public:
    using StatusText = std::function<void(const QString &text)>;

    DownloadDispatcher(QWebEngineProfile *profile, QWidget *dialogParent, StatusText statusText, QString stagingFolder,
                       QObject *parent = nullptr);
    ~DownloadDispatcher() override;

    void attachMainPage(QWebEnginePage *page);

    bool allowDownloads() const { return m_allowDownloads; }
    // The page menu's "Allow downloads".
    void toggleAllowDownloads() { m_allowDownloads = !m_allowDownloads; }

    // The save dialog that is open, if any.
    QFileDialog *saveDialog() const;

private:
    class MainSave;

    void onDownloadRequested(QWebEngineDownloadRequest *download);
    void startForClient(QWebEngineDownloadRequest *download, QObject *window, DownloadClient *client);
    void clientUpdated(QWebEngineDownloadRequest *download, QObject *window, DownloadClient *client);
    // Tells the user that the file name could not be saved, and why.
    void reportFailure(const QString &name, const QString &reason);
    void startForMain(QWebEngineDownloadRequest *download);

    QPointer<QWidget> m_dialogParent;
    StatusText m_statusText;
    QString m_stagingFolder;
    QPointer<QWebEnginePage> m_mainPage;
    QPointer<QFileDialog> m_dialog;
    bool m_allowDownloads = true;
};

} // namespace downloads
