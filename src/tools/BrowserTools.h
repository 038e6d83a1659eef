#pragma once

#include "tools/Host.h"

#include <QObject>
#include <QPointer>

class QWebEnginePage;

namespace tools {

class AcceptLanguage;
class BrowsingData;
class ColorScheme;
class DevToolsKey;
class DevToolsPanel;
class DevToolsResults;
class HostResolver;
class ImageDownload;
class MousePosition;
class NetworkPreferences;
class OpenFile;
class PageCapture;
class PageFind;
class PageInspect;
class PageMenu;
class PageZoom;
class PreferencesExport;
class ToolMenu;
class UserAgent;

// The browser tools of the main window, wired together: the page menu and the tool menu (both built from
// the command table, see Command.h), F12, the DevTools panel and results, and the tools the items run.
//
// They are there while the setting PROGRAM_GELISTIRICI_ARACLARI is 1 (as by default), and follow it as it changes.
// Off, the page menu holds the browser's own items only, F12 does nothing, the tool menu is not to be shown, and
// nothing runs for them in the engine (no capture of the page's headers).
class BrowserTools : public QObject {
    Q_OBJECT
public:
    explicit BrowserTools(Host host, QObject *parent = nullptr);

    // The main page, once it exists.
    void attach(QWebEnginePage *page);

    const Host &host() const { return m_host; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    DevToolsPanel *panel() const { return m_panel; }
    DevToolsResults *results() const { return m_results; }
    ColorScheme *colorScheme() const { return m_colorScheme; }
    PageMenu *pageMenu() const { return m_pageMenu; }
    ToolMenu *toolMenu() const { return m_toolMenu; }
    PageCapture *capture() const { return m_capture; }
    PageInspect *inspect() const { return m_inspect; }
    PageZoom *zoom() const { return m_zoom; }
    PageFind *find() const { return m_find; }
    PreferencesExport *preferencesExport() const { return m_preferencesExport; }
    NetworkPreferences *networkPreferences() const { return m_preferences; }
    UserAgent *userAgent() const { return m_userAgent; }
    AcceptLanguage *acceptLanguage() const { return m_acceptLanguage; }
    HostResolver *hostResolver() const { return m_hostResolver; }
    ImageDownload *imageDownload() const { return m_imageDownload; }
    BrowsingData *browsingData() const { return m_browsingData; }
    OpenFile *openFile() const { return m_openFile; }

Q_SIGNALS:
    void enabledChanged(bool on);

private:
    Host m_host;
    bool m_enabled = true;
    QPointer<QWebEnginePage> m_page;
    bool m_inspecting = false; // the header capture is attached to m_page
    DevToolsPanel *m_panel;
    DevToolsResults *m_results;
    DevToolsKey *m_key;
    ColorScheme *m_colorScheme;
    PageCapture *m_capture;
    PageInspect *m_inspect;
    PageZoom *m_zoom;
    PageFind *m_find;
    MousePosition *m_mousePosition;
    PreferencesExport *m_preferencesExport;
    NetworkPreferences *m_preferences;
    UserAgent *m_userAgent;
    AcceptLanguage *m_acceptLanguage;
    HostResolver *m_hostResolver;
    ImageDownload *m_imageDownload;
    BrowsingData *m_browsingData;
    OpenFile *m_openFile;
    PageMenu *m_pageMenu;
    ToolMenu *m_toolMenu;
};

} // namespace tools
