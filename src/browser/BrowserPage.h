#pragma once

#include <QWebEnginePage>

namespace browser {

// A page of one of the program's browsers: reports its console messages as a signal.
class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit BrowserPage(QWebEngineProfile *profile, QObject *parent = nullptr);

Q_SIGNALS:
    void consoleMessage(int level, const QString &message, int line, const QString &source);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override;
};

} // namespace browser
