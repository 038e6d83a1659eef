/*
 * Sends DevTools methods to the main page and shows the user what came of them. The public calls
 * go through run to onResult, which reports an error or plain success in a box, or decodes the
 * returned data and hands it to save. The browser information has a path of its own, as its reply
 * is text to show. Kind travels with the request and decides how the data is decoded and which
 * file type is offered.
 */
#include "tools/devtools/DevToolsResults.h"

#include "browser/Browser.h"
#include "browser/DevToolsChannel.h"
#include "browser/Runtime.h"
#include "tools/ResultBox.h"
#include "tools/files/SaveFile.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStringEncoder>

namespace tools {

DevToolsResults::DevToolsResults(browser::Browser *browser, browser::DevToolsChannel *channel, QWidget *dialogParent,
                                 QObject *parent)
    : QObject(parent), m_browser(browser), m_channel(channel), m_dialogParent(dialogParent)
{
}

void DevToolsResults::takeScreenshot()
{
    // No format is given, so the protocol answers with PNG, which the suffix chosen in save relies
    // on.
    run(QStringLiteral("Page.captureScreenshot"), {}, Kind::Screenshot);
}

void DevToolsResults::saveAsMhtml()
{
    run(QStringLiteral("Page.captureSnapshot"), {{QStringLiteral("format"), QStringLiteral("mhtml")}}, Kind::Mhtml);
}

void DevToolsResults::execute(const QString &method, const QJsonObject &params)
{
    run(method, params, Kind::Other);
}

void DevToolsResults::showBrowserInformation()
{
    // Does not use run: this reply has no "data" field, so onResult would just report success and
    // lose the answer.
    m_channel->execute(m_browser->mainPage(), QStringLiteral("Browser.getVersion"), {}, this,
                       [this](const browser::DevToolsReply &reply) {
                           if (!reply.ok) return onResult(reply, Kind::Other);
                           // An empty answer shows nothing.
                           if (!reply.result.isEmpty()) showBox(browserInformationText(reply.result));
                       });
}

QString DevToolsResults::browserInformationText(const QJsonObject &version)
{
    QString text;
    for (const char *key : {"protocolVersion", "product", "revision", "userAgent", "jsVersion"}) {
        const QString name = QString::fromLatin1(key);
        // A key missing from the reply still gets its line, with nothing after the colon.
        text += name + QStringLiteral(": ") + version.value(name).toString() + u'\n';
    }
    return text + QStringLiteral("\nGetDefaultCEFUserAgent: ") + defaultUserAgent();
}

QString DevToolsResults::defaultUserAgent()
{
    const QString major = browser::Runtime::chromiumVersion().section(u'.', 0, 0);
    return QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/") + major +
           QStringLiteral(".0.0.0 Safari/537.36");
}

QString DevToolsResults::errorText(int code, const QString &message)
{
    // Empty text tells onResult to use its general error message instead.
    if (message.isEmpty()) return {};
    QString quoted = message;
    // Quotes are doubled before the outer ones are added: code 7 with the message can't becomes
    // DevTools Error (7) : 'can''t'.
    quoted.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("DevTools Error (") + QString::number(code) + QStringLiteral(") : '") + quoted + u'\'';
}

void DevToolsResults::run(const QString &method, const QJsonObject &params, Kind kind)
{
    m_channel->execute(m_browser->mainPage(), method, params, this,
                       [this, kind](const browser::DevToolsReply &reply) { onResult(reply, kind); });
}

void DevToolsResults::onResult(const browser::DevToolsReply &reply, Kind kind)
{
    if (!reply.ok) {
        const QString text = errorText(reply.errorCode, reply.errorMessage);
        showBox(text.isEmpty() ? QStringLiteral("There was an error in the DevTools method") : text);
        return;
    }
    const QJsonValue data = reply.result.value(QStringLiteral("data"));
    // Data that is not a string counts as no data.
    const QString text = data.isString() ? data.toString() : QString();
    // Methods that return nothing to save, such as clearing the cache, end here.
    if (text.isEmpty()) return showBox(QStringLiteral("DevTools method executed successfully!"));
    QByteArray bytes;
    if (kind == Kind::Mhtml) {
        // MHTML arrives as plain text, not as Base64, so it is only encoded for the file.
        QStringEncoder encoder(QStringConverter::System);
        bytes = encoder.encode(text);
    } else {
        // One bad character rejects the whole input instead of being skipped: "aGk=" gives "hi",
        // while "aGk*" gives nothing and leads to the decoding error below.
        const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) bytes = *decoded;
    }
    if (bytes.isEmpty()) return showBox(QStringLiteral("There was an error decoding the data"));
    save(bytes, kind);
}

void DevToolsResults::save(const QByteArray &bytes, Kind kind)
{
    // These defaults serve Kind::Other, whose content is unknown; with an empty suffix
    // askFileToSave adds none.
    QString filter = QStringLiteral("All files (*)");
    QString suffix;
    switch (kind) {
    case Kind::Screenshot:
        suffix = QStringLiteral("png");
        filter = QStringLiteral("PNG files (*.png *.PNG)");
        break;
    case Kind::Mhtml:
        suffix = QStringLiteral("mhtml");
        filter = QStringLiteral("MHTML files (*.mhtml *.MHTML)");
        break;
    case Kind::Other:
        break;
    }
    // The handler keeps its own copy of the bytes, since the dialog is answered after this method
    // returns. Cancelling writes nothing and shows no box.
    askFileToSave(m_dialogParent, filter, suffix, this, [this, bytes](const QString &file) {
        showBox(writeWholeFile(file, bytes) ? QStringLiteral("File saved successfully")
                                            : QStringLiteral("There was an error saving the file"));
    });
}

void DevToolsResults::showBox(const QString &text)
{
    showResultBox(m_dialogParent, text, QStringLiteral("DevToolsResult"));
}

} // namespace tools
