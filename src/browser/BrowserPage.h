#pragma once

#include "browser/FileChooser.h"
#include "browser/RendererExit.h"

#include <QTimer>
#include <QWebEnginePage>

#include <functional>

namespace browser {

// A page of one of the program's browsers: reports its console messages and the end of its renderer
// process as signals.
class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit BrowserPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    // Answers the page's file chooser (the engine needs the answer inside the call); without one the
    // engine's own dialog runs.
    void setFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }
    // Asks the page whether it may go, as closing its window does: its beforeunload handler runs and may
    // have the user asked; closeAllowed or closeRefused follows.
    void askToClose();
    // A page that neither lets go nor asks its user within this time counts as letting go: a hung page never answers.
    static constexpr int CloseAnswerMs = 3000;
    // The question a beforeunload handler raises, in the user's language.
    static QString leaveQuestion();
    // The main-frame addresses whose pages play media without a user's gesture (a help-desk's own alert
    // sound, at load); the others keep the engine's rule. One rule for all pages of profile.
    static void setAutoplayRule(QWebEngineProfile *profile, std::function<bool(const QUrl &)> allowed);
    // While a JavaScript dialog of the page (alert, confirm, prompt, the leave question) waits for the user; the
    // page's script waits with it.
    bool isShowingDialog() const { return m_dialogs > 0; }

Q_SIGNALS:
    void consoleMessage(int level, const QString &message, int line, const QString &source);
    // The renderer process that showed the page ended (a crash, the out-of-memory killer, a kill, the program's
    // end of a renderer that stopped answering); the page shows nothing until it loads again.
    void rendererTerminated(browser::RendererExit exit, int exitCode);
    // Answers to askToClose: the page may go, or the user stays on it.
    void closeAllowed();
    void closeRefused();
    // The page asks the user whether to leave it (its beforeunload handler): the question shows next.
    void leaveQuestionAsked();
    // The page's badge (navigator.setAppBadge): its count, 0 when cleared.
    void appBadgeChanged(qint64 count);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &message, const QString &defaultValue,
                          QString *result) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    bool confirmLeave();

    FileChooser m_fileChooser;
    bool m_closeAsked = false;
    QTimer m_closeDeadline;
    int m_dialogs = 0;
    qint64 m_unresponsiveRenderer = 0; // the renderer being ended for not answering
    QUrl m_documentUrl;                // of the main frame's last navigation
};

} // namespace browser
