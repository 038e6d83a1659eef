/*
 * Builds the browser tools and keeps them in step with the developer tools setting. The
 * constructor creates the tools from one shared Host, then reads the setting and listens for its
 * changes; attach() later hands the page to the tools that work on it. The header capture is the
 * exception: it gets the page only while the tools are on, so both attach() and setEnabled() may
 * start it, and m_page and m_inspecting tell them whether that is still to be done.
 */
#include "tools/BrowserTools.h"

#include "settings/SettingsFile.h"
#include "settings/Store.h"
#include "tools/PageMenu.h"
#include "tools/ToolMenu.h"
#include "tools/devtools/DevToolsKey.h"
#include "tools/devtools/DevToolsPanel.h"
#include "tools/devtools/DevToolsResults.h"
#include "tools/files/OpenFile.h"
#include "tools/files/PreferencesExport.h"
#include "tools/network/AcceptLanguage.h"
#include "tools/network/BrowsingData.h"
#include "tools/network/HostResolver.h"
#include "tools/network/ImageDownload.h"
#include "tools/network/NetworkPreferences.h"
#include "tools/network/UserAgent.h"
#include "tools/page/ColorScheme.h"
#include "tools/page/MousePosition.h"
#include "tools/page/PageCapture.h"
#include "tools/page/PageFind.h"
#include "tools/page/PageInspect.h"
#include "tools/page/PageKeys.h"
#include "tools/page/PageZoom.h"

#include <QMenu>
#include <QWebEnginePage>

namespace tools {

// Members are made in the order of the header: m_host first, as the others read it, m_results and
// m_colorScheme before the tools that take them, and the two menus last, when the tools they reach
// through *this exist.
BrowserTools::BrowserTools(Host host, QObject *parent)
    : QObject(parent), m_host(std::move(host)),
      m_panel(new DevToolsPanel(m_host.browser, m_host.splitter, m_host.window, this)),
      m_results(new DevToolsResults(m_host.browser, m_host.channel, m_host.window, this)),
      m_key(new DevToolsKey(
          [this] {
              if (m_enabled) m_panel->toggle();
          },
          this)),
      m_colorScheme(new ColorScheme(m_host.channel, this)), m_capture(new PageCapture(m_host, this)),
      m_inspect(new PageInspect(m_host, this)), m_zoom(new PageZoom(m_host, this)),
      m_find(new PageFind(m_host.window, this)), m_mousePosition(new MousePosition(m_host, this)),
      m_preferencesExport(new PreferencesExport(m_host, m_colorScheme, this)),
      m_preferences(new NetworkPreferences(
          m_host.interceptor, m_host.settingsFile.isEmpty() ? settings::settingsFilePath() : m_host.settingsFile,
          m_host.window, this)),
      m_userAgent(new UserAgent(m_host, m_results, this)), m_acceptLanguage(new AcceptLanguage(m_host, this)),
      m_hostResolver(new HostResolver(m_host, this)), m_imageDownload(new ImageDownload(m_host, this)),
      m_browsingData(new BrowsingData(m_host, m_results, this)), m_openFile(new OpenFile(m_host, this)),
      m_pageMenu(new PageMenu(*this)), m_toolMenu(new ToolMenu(*this, m_host.window))
{
    new PageKeys(m_host.browser, this);
    m_preferencesExport->setPreferencesDescription([this] { return m_preferences->description(); });
    const auto follow = [this] {
        setEnabled(settings::Store::program().number(settings::Setting::DeveloperTools) == 1);
    };
    // m_enabled starts as true, so this first call has an effect only when the setting is not 1.
    follow();
    connect(&settings::Store::program(), &settings::Store::changed, this, [follow](settings::Setting setting) {
        if (setting == settings::Setting::DeveloperTools) follow();
    });
}

void BrowserTools::setEnabled(bool on)
{
    if (m_enabled == on) return;
    m_enabled = on;
    if (!on) {
        m_panel->close();
        m_toolMenu->menu()->hide();
    } else if (m_page && !m_inspecting) {
        // For a page that came while the tools were off. m_inspecting stays true when they go off
        // again, so turning them on once more does not attach the same page twice.
        m_inspecting = true;
        m_inspect->attach(m_page);
    }
    // Sent last, so that receivers find isEnabled() and the panel already changed.
    Q_EMIT enabledChanged(on);
}

void BrowserTools::attach(QWebEnginePage *page)
{
    m_page = page;
    m_colorScheme->attach(page);
    m_capture->attach(page);
    // The header capture turns the page's Network domain on: only with the tools.
    m_inspecting = m_enabled;
    if (m_enabled) m_inspect->attach(page);
    m_zoom->attach(page);
    m_find->attach(page);
    m_preferencesExport->attach(page);
    m_preferences->attach(page);
    m_userAgent->attach(page);
    m_mousePosition->attach(page);
    m_imageDownload->attach(page);
}

} // namespace tools
