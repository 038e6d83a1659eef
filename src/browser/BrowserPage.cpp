#include "browser/BrowserPage.h"

namespace browser {

BrowserPage::BrowserPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent) {}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                           const QString &source)
{
    Q_EMIT consoleMessage(int(level), message, line, source);
}

} // namespace browser
