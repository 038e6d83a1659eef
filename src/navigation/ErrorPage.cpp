/*
 * Builds the HTML page that reports a failed load and puts it into the main frame or a sub-frame.
 * The main frame takes one direct call, with the error already known to the caller. A sub-frame
 * comes with only its id and address, so its error name is first read out of the document the
 * engine left there, in a chain of asynchronous DevTools commands where each reply handler sends
 * the next. Page and program can go away between two replies, so the handlers check again before
 * they go on.
 */
#include "navigation/ErrorPage.h"

#include "browser/DevToolsChannel.h"

#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QWebEnginePage>

#include <utility>

namespace navigation {

ErrorPage::ErrorPage(QWebEnginePage *page, browser::DevToolsChannel *channel, std::function<bool()> closing,
                     QObject *parent)
    : QObject(parent), m_page(page), m_channel(channel), m_closing(std::move(closing))
{
}

QString ErrorPage::html(const QString &failedUrl, const QString &errorText, int errorCode, const QString &note)
{
    // The address and the error text go into HTML: escaped, so that neither can add markup or script. The
    // engine's texts may carry its own error page's template markup, which is no text for the user.
    static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
    // Tags go before the escaping below: once escaped, "<" is "&lt;" and the pattern would find
    // nothing. simplified() then closes the gaps and line breaks the tags leave.
    const QString plainError = QString(errorText).remove(markup).simplified();
    return QStringLiteral("<html><body bgcolor=\"white\"><h2>Failed to load URL ") + failedUrl.toHtmlEscaped() +
           QStringLiteral(" with error ") + plainError.toHtmlEscaped() + QStringLiteral(" (") +
           QString::number(errorCode) + QStringLiteral(").</h2>") +
           (note.isEmpty() ? QString() : QStringLiteral("<p>") + note.toHtmlEscaped() + QStringLiteral("</p>")) +
           QStringLiteral("</body></html>");
}

int ErrorPage::netErrorCode(const QString &errorText)
{
    static const QHash<QString, int> codes = {
        {QStringLiteral("ERR_ABORTED"), -3},
        {QStringLiteral("ERR_FILE_NOT_FOUND"), -6},
        {QStringLiteral("ERR_TIMED_OUT"), -7},
        {QStringLiteral("ERR_ACCESS_DENIED"), -10},
        {QStringLiteral("ERR_BLOCKED_BY_CLIENT"), -20},
        {QStringLiteral("ERR_BLOCKED_BY_RESPONSE"), -27},
        {QStringLiteral("ERR_CONNECTION_CLOSED"), -100},
        {QStringLiteral("ERR_CONNECTION_RESET"), -101},
        {QStringLiteral("ERR_CONNECTION_REFUSED"), -102},
        {QStringLiteral("ERR_CONNECTION_ABORTED"), -103},
        {QStringLiteral("ERR_CONNECTION_FAILED"), -104},
        {QStringLiteral("ERR_NAME_NOT_RESOLVED"), -105},
        {QStringLiteral("ERR_INTERNET_DISCONNECTED"), -106},
        {QStringLiteral("ERR_ADDRESS_UNREACHABLE"), -109},
        {QStringLiteral("ERR_CONNECTION_TIMED_OUT"), -118},
        {QStringLiteral("ERR_CERT_COMMON_NAME_INVALID"), -200},
        {QStringLiteral("ERR_CERT_DATE_INVALID"), -201},
        {QStringLiteral("ERR_CERT_AUTHORITY_INVALID"), -202},
        {QStringLiteral("ERR_INVALID_URL"), -300},
        {QStringLiteral("ERR_DISALLOWED_URL_SCHEME"), -301},
        {QStringLiteral("ERR_UNKNOWN_URL_SCHEME"), -302},
        {QStringLiteral("ERR_TOO_MANY_REDIRECTS"), -310},
        {QStringLiteral("ERR_EMPTY_RESPONSE"), -324},
        {QStringLiteral("ERR_INVALID_RESPONSE"), -320},
    };
    // " net::ERR_TIMED_OUT " is trimmed, loses its five-character prefix and is found as
    // ERR_TIMED_OUT, -7. The lookup is exact, so case counts.
    QString name = errorText.trimmed();
    if (name.startsWith(QLatin1String("net::"))) name = name.mid(5);
    return codes.value(name, -2);
}

bool ErrorPage::pageGone() const
{
    // m_page turns null by itself when the page is destroyed; the closing callback is asked only
    // while the page exists.
    return !m_page || m_closing();
}

void ErrorPage::showInMainFrame(const QUrl &failedUrl, int errorCode, const QString &errorText, const QString &note)
{
    // Closing is not checked here: LoadStatus returns before this call when the browsers are
    // closing.
    if (errorCode == -3 || !m_page) return; // aborted
    // setHtml starts a load of its own, with a data address; LoadStatus::feedRetry knows the error
    // page by that and keeps the retry state.
    m_page->setHtml(html(failedUrl.toString(), errorText, errorCode, note), failedUrl);
}

void ErrorPage::showInFrame(const QString &frameId, const QString &failedUrl)
{
    if (!m_channel || pageGone()) return;
    // Captured by value below, since the caller's strings may be gone when the reply comes.
    const FrameFailure failure{frameId, failedUrl};
    m_channel->execute(m_page, QStringLiteral("Page.createIsolatedWorld"), {{QStringLiteral("frameId"), frameId}}, this,
                       [this, failure](const browser::DevToolsReply &world) { readErrorName(failure, world); });
}

void ErrorPage::readErrorName(const FrameFailure &failure, const browser::DevToolsReply &world)
{
    // Without a world there is nowhere to read the name, so the chain ends and the frame keeps the
    // engine's document.
    if (!m_page || !world.ok) return;
    // The engine's error document names the error: its code element, and the data it is built from.
    const QString expression =
        QStringLiteral("(() => { const e = document.querySelector('.error-code');"
                       " if (e && /^ERR_[A-Z0-9_]+$/.test(e.textContent.trim())) return e.textContent.trim();"
                       " const m = document.documentElement.innerHTML.match(/\"errorCode\":\"(ERR_[A-Z0-9_]+)\"/);"
                       " return m ? m[1] : ''; })()");
    // The contextId ties the script to the failed frame; without it, it would run in the main
    // frame's document.
    m_channel->execute(m_page, QStringLiteral("Runtime.evaluate"),
                       {{QStringLiteral("expression"), expression},
                        {QStringLiteral("contextId"), world.result.value(QStringLiteral("executionContextId"))},
                        {QStringLiteral("returnByValue"), true}},
                       this, [this, failure](const browser::DevToolsReply &r) { replaceDocument(failure, r); });
}

void ErrorPage::replaceDocument(const FrameFailure &failure, const browser::DevToolsReply &errorName)
{
    if (pageGone()) return;
    const QString name =
        errorName.result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value")).toString();
    // An empty name becomes "net::ERR_FAILED", which the table lacks, so the page shows it with
    // code -2.
    const QString errorText = QStringLiteral("net::") + (name.isEmpty() ? QStringLiteral("ERR_FAILED") : name);
    const int code = netErrorCode(errorText);
    if (code == -3) return; // aborted
    m_channel->execute(m_page, QStringLiteral("Page.setDocumentContent"),
                       {{QStringLiteral("frameId"), failure.frameId},
                        {QStringLiteral("html"), html(failure.failedUrl, errorText, code)}},
                       this, [](const browser::DevToolsReply &) {});
}

} // namespace navigation
