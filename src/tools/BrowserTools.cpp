#include "tools/BrowserTools.h"

#include "tools/ColorScheme.h"
#include "tools/DevToolsKey.h"
#include "tools/DevToolsPanel.h"
#include "tools/DevToolsResults.h"
#include "tools/PageMenu.h"
#include "tools/PageTools.h"
#include "tools/ToolMenu.h"

namespace tools {

BrowserTools::BrowserTools(Host host, QObject *parent)
    : QObject(parent), m_host(host), m_panel(new DevToolsPanel(host.browser, host.splitter, host.window, this)),
      m_results(new DevToolsResults(host.browser, host.channel, host.window, this)),
      m_colorScheme(new ColorScheme(host.channel, this)),
      m_pageMenu(new PageMenu({host.browser, host.channel, m_panel, m_results, m_colorScheme}, this)),
      m_toolMenu(new ToolMenu({m_panel, m_results, host.downloadsAllowed, host.toggleDownloads}, host.window)),
      m_key(new DevToolsKey([this] { m_panel->toggle(); }, this)),
      m_pageTools(new PageTools({host.browser, host.channel, host.window, host.profile, host.interceptor, m_results,
                                 m_colorScheme, host.statusText, host.downloadsAllowed},
                                this))
{
    m_pageTools->connectMenus(m_pageMenu, m_toolMenu);
}

void BrowserTools::attach(QWebEnginePage *page)
{
    m_colorScheme->attach(page);
    m_pageTools->attach(page);
}

} // namespace tools
