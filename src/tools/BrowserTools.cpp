#include "tools/BrowserTools.h"

#include "tools/ColorScheme.h"
#include "tools/DevToolsKey.h"
#include "tools/DevToolsPanel.h"
#include "tools/DevToolsResults.h"
#include "tools/Diagnostics.h"
#include "tools/NetworkPreferences.h"
#include "tools/PageMenu.h"
#include "tools/PageTools.h"
#include "tools/ToolMenu.h"

#include "settings/SettingsFile.h"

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
                                this)),
      m_preferences(new NetworkPreferences(
          host.interceptor, host.settingsFile.isEmpty() ? settings::settingsFilePath() : host.settingsFile, host.window,
          this)),
      m_diagnostics(new Diagnostics(
          {host.browser, host.channel, m_results, host.profile, host.window, host.setPanel, host.closing}, this))
{
    m_pageTools->connectMenus(m_pageMenu, m_toolMenu);
    m_pageTools->setPreferencesDescription([this] { return m_preferences->description(); });
    if (host.addressText) m_pageTools->setAddressText(host.addressText);
    const auto on = [this](const char *name, auto fn) {
        m_toolMenu->setHandler(QString::fromLatin1(name), std::function<void()>(fn));
    };
    on("Preferences1", [this] { m_preferences->openDialog(); });
    Diagnostics *d = m_diagnostics;
    on("Useragent1", [d] { d->askUserAgent(); });
    on("Acceptlanguage1", [d] { d->askAcceptLanguage(); });
    on("Resolvehost1", [d] { d->askResolveHost(); });
    on("CEFinfo1", [d] { d->showRuntimeInformation(); });
    on("Memoryinfo1", [d] { d->showMemoryInformation(); });
    on("Downloadimage1", [d] { d->askDownloadImage(); });
    on("Simulatekeyboardpresses1", [d] { d->simulateKeyPresses(); });
    on("Openfile1", [d] { d->openFileUrl(); });
    on("OpenfilewithaDAT1", [d] { d->openDataUrl(); });
}

void BrowserTools::attach(QWebEnginePage *page)
{
    m_colorScheme->attach(page);
    m_pageTools->attach(page);
    m_preferences->attach(page);
    m_diagnostics->attach(page);
}

} // namespace tools
