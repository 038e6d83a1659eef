#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QSplitter;
class QWebEnginePage;
class QWebEngineProfile;
class QWidget;

namespace browser {
class Browser;
class DevToolsChannel;
class RequestInterceptor;
} // namespace browser

namespace tools {

class ColorScheme;
class DevToolsKey;
class DevToolsPanel;
class DevToolsResults;
class Diagnostics;
class NetworkPreferences;
class PageMenu;
class PageTools;
class ToolMenu;

// The browser tools of the main window, wired together: the page menu, the tool menu, F12, the
// DevTools panel, the DevTools-method results and the page tools.
class BrowserTools : public QObject {
    Q_OBJECT
public:
    struct Host {
        browser::Browser *browser = nullptr;
        browser::DevToolsChannel *channel = nullptr;
        QWidget *window = nullptr;     // the main window: dialogs' parent, the panel's width
        QSplitter *splitter = nullptr; // holds the page; the panel goes at its right
        std::function<bool()> downloadsAllowed;
        std::function<void()> toggleDownloads;
        // The profile of the browser's pages and the interceptor that sees their requests.
        QWebEngineProfile *profile = nullptr;
        browser::RequestInterceptor *interceptor = nullptr;
        // The main window's status bar: the text of the address panel, and the text of panel n.
        std::function<void(const QString &)> statusText;
        std::function<void(int, const QString &)> setPanel;
        // True once the main window has begun closing its browsers.
        std::function<bool()> closing;
        // Where the proxy settings for the next start are kept; empty: the program's settings file.
        QString settingsFile;
        // The address box's text (what "clear all storage" clears); the main page's address without it.
        std::function<QString()> addressText;
    };
    explicit BrowserTools(Host host, QObject *parent = nullptr);

    // The main page, once it exists.
    void attach(QWebEnginePage *page);

    DevToolsPanel *panel() const { return m_panel; }
    DevToolsResults *results() const { return m_results; }
    ColorScheme *colorScheme() const { return m_colorScheme; }
    PageMenu *pageMenu() const { return m_pageMenu; }
    ToolMenu *toolMenu() const { return m_toolMenu; }
    PageTools *pageTools() const { return m_pageTools; }
    NetworkPreferences *networkPreferences() const { return m_preferences; }
    Diagnostics *diagnostics() const { return m_diagnostics; }

private:
    Host m_host;
    DevToolsPanel *m_panel;
    DevToolsResults *m_results;
    ColorScheme *m_colorScheme;
    PageMenu *m_pageMenu;
    ToolMenu *m_toolMenu;
    DevToolsKey *m_key;
    PageTools *m_pageTools;
    NetworkPreferences *m_preferences;
    Diagnostics *m_diagnostics;
};

} // namespace tools
