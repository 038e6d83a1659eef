#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QWidget;

namespace browser {
class Browser;
class DevToolsChannel;
struct DevToolsReply;
} // namespace browser

namespace tools {

// DevTools-protocol methods on the main page and what becomes of their results: a file the user saves
// (screenshot, MHTML snapshot, any other data), the browser information, or a box. Each result belongs
// to the request that asked for it.
class DevToolsResults : public QObject {
    Q_OBJECT
public:
    DevToolsResults(browser::Browser *browser, browser::DevToolsChannel *channel, QWidget *dialogParent,
                    QObject *parent = nullptr);

    void takeScreenshot();
    void saveAsMhtml();
    void showBrowserInformation();
    // A method whose result is only reported (or saved, when it carries data).
    void execute(const QString &method, const QJsonObject &params = {});

    // The user agent the engine would send without an override.
    static QString defaultUserAgent();
    // The box text of a failed method: "DevTools Error (code) : 'message'", empty without a message.
    static QString errorText(int code, const QString &message);
    // The browser information box's text for a "Browser.getVersion" result.
    static QString browserInformationText(const QJsonObject &version);
    static QString title() { return QStringLiteral("Velmora Alarm"); }

private:
    enum class Kind { Screenshot, Mhtml, Other };
    void run(const QString &method, const QJsonObject &params, Kind kind);
    void onResult(const browser::DevToolsReply &reply, Kind kind);
    void save(const QByteArray &bytes, Kind kind);
    void showBox(const QString &text);

    browser::Browser *m_browser;
    browser::DevToolsChannel *m_channel;
    QWidget *m_dialogParent;
};

} // namespace tools
