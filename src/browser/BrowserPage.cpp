/*
 * Turns the callbacks of a web engine page into signals and decisions for its owner: closing,
 * dialogs, autoplay, sign-in, the renderer's end and console messages. A close starts in
 * askToClose, which sets m_closeAsked and a deadline. The page's own close request, the deadline
 * or the user's refusal in confirmLeave then clears that flag, and whichever comes first sends the
 * single answer. The dialog overrides share the counter m_dialogs, and acceptNavigationRequest
 * records the main frame's address that the sign-in handler compares against.
 */
#include "browser/BrowserPage.h"

#include "browser/AppBadge.h"
#include "browser/PageLiveness.h"
#include "browser/ProgramScripts.h"
#include "browser/SignInRequests.h"
#include "browser/WebNotifications.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <map>

namespace browser {

namespace {
std::map<const QWebEngineProfile *, std::function<bool(const QUrl &)>> &autoplayRules()
{
    static std::map<const QWebEngineProfile *, std::function<bool(const QUrl &)>> rules;
    return rules;
}
} // namespace

void BrowserPage::setAutoplayRule(QWebEngineProfile *profile, std::function<bool(const QUrl &)> allowed)
{
    // An empty function is never stored, so acceptNavigationRequest can call a rule it finds
    // without testing it.
    if (allowed)
        autoplayRules()[profile] = std::move(allowed);
    else
        autoplayRules().erase(profile);
}

bool BrowserPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // The engine's rule is one per page: it is chosen for the document that comes, before it comes. The
    // page's frames follow it.
    if (isMainFrame) {
        const auto rule = autoplayRules().find(profile());
        // A profile without a rule gives false here, so a gesture stays required. Setting the
        // attribute at each main-frame navigation keeps one address's permission from carrying
        // over to the next.
        const bool allowed = rule != autoplayRules().end() && rule->second(url);
        settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, !allowed);
    }
    const bool accepted = QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    // Frames and refused navigations leave the address as it was, since the main document stays in
    // place.
    if (accepted && isMainFrame) m_documentUrl = url;
    return accepted;
}

BrowserPage::BrowserPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
    ProgramScripts::of(this->profile())->install(this);
    // Writing to the clipboard after a user's gesture (a help-desk's "Copy" button), as Chromium allows;
    // reading it stays refused (JavascriptCanPaste stays off).
    settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    // The engine reads auth when this slot returns, so the answer has to be in it by then.
    connect(this, &QWebEnginePage::authenticationRequired, this, [this](const QUrl &url, QAuthenticator *auth) {
        QWidget *view = QWebEngineView::forPage(this);
        // The comparison is with the whole address: a challenge for an image on the same host
        // gives false, one for the document itself true.
        SignInChallenge challenge{view ? view->window() : nullptr, url, auth->realm(), url == m_documentUrl, this};
        SignInRequests::of(this->profile())->request(challenge, auth);
    });
    connect(this, &QWebEnginePage::windowCloseRequested, this, [this] {
        m_closeDeadline.stop();
        // A page can also ask to close by script, without askToClose; the flag is false then and
        // no answer goes out.
        if (std::exchange(m_closeAsked, false)) Q_EMIT closeAllowed();
    });
    m_closeDeadline.setSingleShot(true);
    m_closeDeadline.setInterval(CloseAnswerMs);
    connect(&m_closeDeadline, &QTimer::timeout, this, [this] {
        // Clearing the flag here also silences a close request that arrives after the deadline.
        if (std::exchange(m_closeAsked, false)) Q_EMIT closeAllowed();
    });
    connect(new PageLiveness(this), &PageLiveness::unresponsive, this,
            [this](qint64 pid) { m_unresponsiveRenderer = pid; });
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this](RenderProcessTerminationStatus status, int exitCode) {
                // Also the result for a status that no case below names.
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
                // The mark is cleared at every end, whatever its cause, so a later kill is not put
                // down to an old hang. With a pid marked, Killed becomes Unresponsive, while
                // Crashed stays Crashed; at the next Killed the mark is 0 and the exit stays
                // Killed.
                if (std::exchange(m_unresponsiveRenderer, 0) != 0 && exit == RendererExit::Killed)
                    exit = RendererExit::Unresponsive;
                Q_EMIT rendererTerminated(exit, exitCode);
            });
}

void BrowserPage::askToClose()
{
    // Flag and deadline are set before the action, so that an answer finds them ready. A second
    // call while one is pending restarts the deadline and still yields one answer.
    m_closeAsked = true;
    m_closeDeadline.start();
    triggerAction(RequestClose);
}

QString BrowserPage::leaveQuestion()
{
    return tr("Bu sayfadan ayrılmak istiyor musunuz? Yaptığınız değişiklikler kaydedilmemiş olabilir.");
}

void BrowserPage::javaScriptAlert(const QUrl &securityOrigin, const QString &message)
{
    // The engine's dialog returns only when the user has dismissed it, so the count stays raised
    // for as long as it waits. A count, unlike a flag, stays right if dialogs overlap.
    ++m_dialogs;
    QWebEnginePage::javaScriptAlert(securityOrigin, message);
    --m_dialogs;
}

bool BrowserPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &message, const QString &defaultValue,
                                   QString *result)
{
    ++m_dialogs;
    const bool accepted = QWebEnginePage::javaScriptPrompt(securityOrigin, message, defaultValue, result);
    --m_dialogs;
    return accepted;
}

bool BrowserPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &message)
{
    // The engine asks its leave-page question through the page's confirm, with its own text. The context is
    // not written out, so that the engine's text stays out of the program's catalogues (lupdate passes it by).
    static const char engineContext[] = "QWebEnginePage";
    // Looked up once, at the first confirm, so the translators must be installed before that. The
    // text has to match exactly; any other message gets the ordinary confirm dialog.
    static const QString engineQuestion = QCoreApplication::translate(
        engineContext, "Are you sure you want to leave this page? Changes that you made may not be saved.");
    ++m_dialogs;
    const bool yes =
        message == engineQuestion ? confirmLeave() : QWebEnginePage::javaScriptConfirm(securityOrigin, message);
    --m_dialogs;
    return yes;
}

bool BrowserPage::confirmLeave()
{
    // The user decides now, however long it takes.
    m_closeDeadline.stop();
    // Sent before exec, which blocks until the user has answered.
    Q_EMIT leaveQuestionAsked();
    QWidget *view = QWebEngineView::forPage(this);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Velmora Alarm"), leaveQuestion(), QMessageBox::NoButton,
                    view ? view->window() : nullptr);
    QPushButton *leave = box.addButton(tr("Ayrıl"), QMessageBox::AcceptRole);
    box.setDefaultButton(box.addButton(tr("Kal"), QMessageBox::RejectRole));
    box.exec();
    // Anything but the leave button, such as dismissing the box, counts as staying.
    const bool leaving = box.clickedButton() == leave;
    // Only staying is answered here. After a yes the flag stays set, and closeAllowed follows from
    // the page's close request. When a plain navigation raised the question, the flag is false and
    // nothing is sent.
    if (!leaving && std::exchange(m_closeAsked, false)) Q_EMIT closeRefused();
    return leaving;
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                           const QString &source)
{
    // Messages taken as marks end here and do not reach consoleMessage.
    if (WebNotifications::takeConsoleMark(this, message)) return;
    // The test is whether there is a value, not what it is: a badge of 0 is still passed on, which
    // clears the count.
    if (const std::optional<qint64> badge = AppBadge::takeMark(message)) {
        Q_EMIT appBadgeChanged(*badge);
        return;
    }
    Q_EMIT consoleMessage(int(level), message, line, source);
}

QStringList BrowserPage::chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                                     const QStringList &acceptedMimeTypes)
{
    // The cast below carries the bare number over, so the build stops if the two enumerations ever
    // differ.
    static_assert(int(FileSelectOpen) == int(FileChooserMode::Open) &&
                  int(FileSelectOpenMultiple) == int(FileChooserMode::OpenMultiple) &&
                  int(FileSelectUploadFolder) == int(FileChooserMode::UploadFolder) &&
                  int(FileSelectSave) == int(FileChooserMode::Save));
    if (m_fileChooser) return m_fileChooser(FileChooserMode(mode), oldFiles, acceptedMimeTypes);
    return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
}

} // namespace browser
