#include "browser/BrowserPage.h"

#include "browser/ProgramScripts.h"
#include "browser/SignInRequests.h"
#include "browser/WebNotifications.h"

#include <QAuthenticator>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace browser {

BrowserPage::BrowserPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
    ProgramScripts::of(this->profile())->install(this);
    // Writing to the clipboard after a user's gesture (a help-desk's "Copy" button), as Chromium allows;
    // reading it stays refused (JavascriptCanPaste stays off).
    settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    connect(this, &QWebEnginePage::authenticationRequired, this, [this](const QUrl &url, QAuthenticator *auth) {
        QWidget *view = QWebEngineView::forPage(this);
        SignInRequests::of(this->profile())->request(view ? view->window() : nullptr, url, auth);
    });
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this](RenderProcessTerminationStatus status, int exitCode) {
                RendererExit exit = RendererExit::Abnormal;
                switch (status) {
                case NormalTerminationStatus:
                    exit = RendererExit::Normal;
                    break;
                case AbnormalTerminationStatus:
                    exit = RendererExit::Abnormal;
                    break;
                case CrashedTerminationStatus:
                    exit = RendererExit::Crashed;
                    break;
                case KilledTerminationStatus:
                    exit = RendererExit::Killed;
                    break;
                }
                Q_EMIT rendererTerminated(exit, exitCode);
            });
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                           const QString &source)
{
    if (WebNotifications::takeConsoleMark(profile(), message)) return;
    Q_EMIT consoleMessage(int(level), message, line, source);
}

QStringList BrowserPage::chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                                     const QStringList &acceptedMimeTypes)
{
    static_assert(int(FileSelectOpen) == int(FileChooserMode::Open) &&
                  int(FileSelectOpenMultiple) == int(FileChooserMode::OpenMultiple) &&
                  int(FileSelectUploadFolder) == int(FileChooserMode::UploadFolder) &&
                  int(FileSelectSave) == int(FileChooserMode::Save));
    if (m_fileChooser) return m_fileChooser(FileChooserMode(mode), oldFiles, acceptedMimeTypes);
    return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
}

} // namespace browser
