#pragma once

#include <QObject>

#include <functional>

class QSplitter;
class QWebEnginePage;
class QWidget;

namespace browser {
class Browser;
class DevToolsChannel;
} // namespace browser

namespace tools {

class ColorScheme;
class DevToolsKey;
class DevToolsPanel;
class DevToolsResults;
class PageMenu;
class ToolMenu;

// The browser tools of the main window, wired together: the page menu, the tool menu, F12, the
// DevTools panel and the DevTools-method results.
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
    };
    explicit BrowserTools(Host host, QObject *parent = nullptr);

    // The main page, once it exists.
    void attach(QWebEnginePage *page);

    DevToolsPanel *panel() const { return m_panel; }
    DevToolsResults *results() const { return m_results; }
    ColorScheme *colorScheme() const { return m_colorScheme; }
    PageMenu *pageMenu() const { return m_pageMenu; }
    ToolMenu *toolMenu() const { return m_toolMenu; }

private:
    DevToolsPanel *m_panel;
    DevToolsResults *m_results;
    ColorScheme *m_colorScheme;
    PageMenu *m_pageMenu;
    ToolMenu *m_toolMenu;
    DevToolsKey *m_key;
};

} // namespace tools
