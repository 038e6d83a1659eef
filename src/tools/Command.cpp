/*
 * Holds the table that describes the tools' menu items and the functions that link a QAction to
 * its row. The table is indexed by Command, and a compile-time check keeps the two in the same
 * order. A menu takes its rows from rowsOf() and marks its items with markToolItem(), which stores
 * a number in the action's data; commandOf() turns that number back into a Command, and
 * commandRow() gives the row whose run function does the work. The functions in the rows get
 * BrowserTools as an argument, so the table itself keeps no state.
 */
#include "tools/Command.h"

#include "browser/Browser.h"
#include "tools/BrowserTools.h"
#include "tools/PageMenu.h"
#include "tools/devtools/DevToolsPanel.h"
#include "tools/devtools/DevToolsResults.h"
#include "tools/files/OpenFile.h"
#include "tools/files/PreferencesExport.h"
#include "tools/info/ProgramInfo.h"
#include "tools/network/AcceptLanguage.h"
#include "tools/network/BrowsingData.h"
#include "tools/network/HostResolver.h"
#include "tools/network/ImageDownload.h"
#include "tools/network/NetworkPreferences.h"
#include "tools/network/UserAgent.h"
#include "tools/page/ColorScheme.h"
#include "tools/page/KeyPresses.h"
#include "tools/page/PageCapture.h"
#include "tools/page/PageFind.h"
#include "tools/page/PageInspect.h"
#include "tools/page/PageZoom.h"

#include <QAction>

#include <algorithm>
#include <array>

namespace tools {
namespace {

using T = BrowserTools;
using M = Menu;
using S = SubMenu;
using C = Command;

// A plain function rather than a lambda, so that one row can use it directly as its available
// function while others call it from their own lambdas.
bool panelOpen(const T &t)
{
    return t.panel()->isOpen();
}

// The lambdas capture nothing, so they convert to the row's function pointers and the table can be
// constexpr; whatever a row needs it must reach through t. The order is that of the enum and also
// the order in the menus, so a new row goes to the same place in both. Tool rows have an object
// name, the others have null there. The page rows for audio, zoom and full screen, like the tool
// menu's audio row, use host().browser without a test, so it must be set before these functions
// run.
constexpr std::array<CommandRow, std::size_t(Command::Count)> kRows{{
    // clang-format off
    {C::ToggleDevTools, M::Tool, "toggleDevToolsItem", "DevTools", "", S::None, nullptr, nullptr,
     [](const T &t) { return panelOpen(t) ? "Hide DevTools" : "Show DevTools"; },
     [](T &t) { t.panel()->isOpen() ? t.panel()->close() : t.panel()->open(); }},
    {C::OpenFileUrl, M::Tool, "openFileUrlItem", "Open file with a FILE URL...", "filesSeparator", S::None, nullptr,
     nullptr, nullptr, [](T &t) { t.openFile()->openFileUrl(); }},
    {C::OpenDataUrl, M::Tool, "openDataUrlItem", "Open file with a DATA URL...", "", S::None, nullptr, nullptr,
     nullptr, [](T &t) { t.openFile()->openDataUrl(); }},
    {C::SaveAsMhtml, M::Tool, "saveAsMhtmlItem", "Save as MHTML...", "", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.results()->saveAsMhtml(); }},
    {C::Print, M::Tool, "printItem", "Print", "printingSeparator", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.capture()->print(); }},
    {C::PrintToPdf, M::Tool, "printToPdfItem", "Print to PDF file...", "", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.capture()->printToPdf(); }},
    {C::ZoomIn, M::Tool, "zoomInItem", "Inc zoom", "zoomSeparator", S::Zoom, nullptr, nullptr, nullptr,
     [](T &t) { t.zoom()->zoomIn(); }},
    {C::ZoomOut, M::Tool, "zoomOutItem", "Dec zoom", "", S::Zoom, nullptr, nullptr, nullptr,
     [](T &t) { t.zoom()->zoomOut(); }},
    {C::ResetZoom, M::Tool, "resetZoomItem", "Reset zoom", "", S::Zoom, nullptr, nullptr, nullptr,
     [](T &t) { t.zoom()->resetZoom(); }},
    {C::Preferences, M::Tool, "preferencesItem", "Preferences...", "browserToolsSeparator", S::None, nullptr, nullptr,
     nullptr, [](T &t) { t.networkPreferences()->openDialog(); }},
    {C::ResolveHost, M::Tool, "resolveHostItem", "Resolve host...", "", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.hostResolver()->askResolveHost(); }},
    {C::DownloadImage, M::Tool, "downloadImageItem", "Download image...", "", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.imageDownload()->askDownloadImage(); }},
    {C::SimulateKeyPresses, M::Tool, "simulateKeyPressesItem", "Simulate keyboard presses", "", S::None, nullptr,
     nullptr, nullptr, [](T &t) { simulateKeyPresses(t.host().browser); }},
    {C::AcceptLanguage, M::Tool, "acceptLanguageItem", "Accept language...", "", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.acceptLanguage()->askAcceptLanguage(); }},
    {C::FlushCookies, M::Tool, "flushCookiesItem", "Flush cookies", "", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.browsingData()->flushCookies(); }},
    {C::FindText, M::Tool, "findTextItem", "Find text...", "", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.find()->showFindWindow(); }},
    {C::ClearCache, M::Tool, "clearCacheItem", "Clear cache", "", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.browsingData()->clearCache(); }},
    {C::ClearStorage, M::Tool, "clearStorageItem", "Clear all storage for current URL", "", S::None,
     nullptr, nullptr, nullptr, [](T &t) { t.browsingData()->clearStorageForAddress(); }},
    {C::TakeScreenshot, M::Tool, "takeScreenshotItem", "Take screenshot", "", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.results()->takeScreenshot(); }},
    {C::UserAgent, M::Tool, "userAgentItem", "User agent...", "", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.userAgent()->askUserAgent(); }},
    {C::AllowDownloads, M::Tool, "allowDownloadsItem", "Allow downloads", "", S::None,
     [](const T &t) { return bool(t.host().toggleDownloads); },
     [](const T &t) { return t.host().downloadsAllowed && t.host().downloadsAllowed(); }, nullptr,
     [](T &t) { if (t.host().toggleDownloads) t.host().toggleDownloads(); }},
    {C::ToggleAudio, M::Tool, "toggleAudioItem", "Toggle audio", "", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.host().browser->setAudioMuted(!t.host().browser->audioMuted()); }},
    {C::MemoryInformation, M::Tool, "memoryInformationItem", "Memory info...", "informationSeparator", S::None, nullptr,
     nullptr, nullptr, [](T &t) { ProgramInfo::showMemoryInformation(t.host().window); }},
    {C::RuntimeInformation, M::Tool, "runtimeInformationItem", "Runtime info...", "", S::None, nullptr, nullptr,
     nullptr, [](T &t) { ProgramInfo::showRuntimeInformation(t.host().window); }},

    {C::TakeSnapshot, M::Page, nullptr, "Take snapshot...", "-", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.capture()->takeSnapshot(); }},
    {C::NavigationEntries, M::Page, nullptr, "Get navigation entries", "", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.inspect()->showNavigationEntries(); }},
    {C::CopyText, M::Page, nullptr, "Copy displayed text to clipboard", "-", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.inspect()->askFrameAndCopyText(); }},
    {C::CopyHtml, M::Page, nullptr, "Copy HTML to clipboard", "", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.inspect()->copyHtml(); }},
    {C::CopyFrameIds, M::Page, nullptr, "Copy HTML frame identifiers to clipboard", "", S::None, nullptr, nullptr,
     nullptr, [](T &t) { t.inspect()->copyFrameIds(); }},
    {C::CopyFrameNames, M::Page, nullptr, "Copy HTML frame names to clipboard", "", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.inspect()->copyFrameNames(); }},
    {C::SavePreferences, M::Page, nullptr, "Save preferences as...", "-", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.preferencesExport()->savePreferences(); }},
    {C::ModifyHtml, M::Page, nullptr, "Modify HTML document", "-", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.pageMenu()->runInClickedFrame(PageMenu::printPageStyleScript()); }},
    {C::PrintWithScript, M::Page, nullptr, "Print using Javascript", "", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.pageMenu()->runInClickedFrame(QStringLiteral("window.print();")); }},
    {C::ShowHeaders, M::Page, nullptr, "Show server headers", "", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.inspect()->showHeaders(); }},
    {C::BrowserInformation, M::Page, nullptr, "Browser information...", "", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.results()->showBrowserInformation(); }},
    {C::ShowDevTools, M::Page, nullptr, "Show DevTools", "", S::None, [](const T &t) { return !panelOpen(t); },
     nullptr, nullptr, [](T &t) { t.panel()->open(t.pageMenu()->clickedPoint()); }},
    {C::HideDevTools, M::Page, nullptr, "Hide DevTools", "", S::None, panelOpen, nullptr, nullptr,
     [](T &t) { t.panel()->hide(); }},
    {C::MuteAudio, M::Page, nullptr, "Mute audio", "", S::None,
     [](const T &t) { return !t.host().browser->audioMuted(); }, nullptr, nullptr,
     [](T &t) { t.host().browser->setAudioMuted(true); }},
    {C::UnmuteAudio, M::Page, nullptr, "Unmute audio", "", S::None,
     [](const T &t) { return t.host().browser->audioMuted(); }, nullptr, nullptr,
     [](T &t) { t.host().browser->setAudioMuted(false); }},
    {C::IncrementZoom, M::Page, nullptr, "Increment zoom", "-", S::None,
     [](const T &t) { return t.host().browser->canZoomIn(); }, nullptr, nullptr,
     [](T &t) { t.host().browser->zoomIn(); }},
    {C::DecrementZoom, M::Page, nullptr, "Decrement zoom", "", S::None,
     [](const T &t) { return t.host().browser->canZoomOut(); }, nullptr, nullptr,
     [](T &t) { t.host().browser->zoomOut(); }},
    {C::PageResetZoom, M::Page, nullptr, "Reset zoom", "", S::None,
     [](const T &t) { return t.host().browser->canResetZoom(); }, nullptr, nullptr,
     [](T &t) { t.host().browser->resetZoom(); }},
    {C::ExitFullScreen, M::Page, nullptr, "Exit fullscreen", "-", S::None,
     [](const T &t) { return t.host().browser->isFullScreen(); }, nullptr, nullptr,
     [](T &t) { t.host().browser->exitFullScreen(); }},
    {C::SchemeSystem, M::Page, nullptr, "System", "-", S::ColorScheme, nullptr,
     [](const T &t) { return t.colorScheme()->mode() == ColorScheme::Mode::System; }, nullptr,
     [](T &t) { t.colorScheme()->setMode(ColorScheme::Mode::System); }},
    {C::SchemeLight, M::Page, nullptr, "Light", "", S::ColorScheme, nullptr,
     [](const T &t) { return t.colorScheme()->mode() == ColorScheme::Mode::Light; }, nullptr,
     [](T &t) { t.colorScheme()->setMode(ColorScheme::Mode::Light); }},
    {C::SchemeDark, M::Page, nullptr, "Dark", "", S::ColorScheme, nullptr,
     [](const T &t) { return t.colorScheme()->mode() == ColorScheme::Mode::Dark; }, nullptr,
     [](T &t) { t.colorScheme()->setMode(ColorScheme::Mode::Dark); }},

    {C::ShowWindowDevTools, M::WindowPage, nullptr, "Show DevTools", "", S::None, nullptr, nullptr, nullptr,
     [](T &t) { t.pageMenu()->showClickedWindowDevTools(); }},
    // clang-format on
}};

// Each command has its row, in the enum's order, with a caption and a method to run.
constexpr bool rowsComplete()
{
    // The array has Command::Count places, so a row left out does not shorten it: the last place
    // is filled with zeros instead. Its command is then 0 and its run null, and the check fails.
    // Two rows swapped fail too, as each must carry its own index. separatorBefore may be an empty
    // text but not null, while the optional functions and objectName may be null and are not
    // looked at.
    for (std::size_t i = 0; i < kRows.size(); ++i)
        if (kRows[i].command != Command(i) || !kRows[i].caption || !kRows[i].separatorBefore || !kRows[i].run)
            return false;
    return true;
}
// Checked when compiling, so commandRow() can take the enum's value as an index without a search,
// and callers can use caption and run without a null test.
static_assert(rowsComplete(), "every command needs its row, in the order of the enum, and a method to run");

// Items of the tools carry this plus their command (separators and sub-menus: this minus one) as data.
constexpr int kDataBase = 26501;

} // namespace

// Takes constant time and checks no range: command must be a real item, not Count, which would be
// one past the end. The reference points into the static table and stays valid as long as the
// program runs.
const CommandRow &commandRow(Command command)
{
    return kRows[std::size_t(command)];
}

QList<const CommandRow *> rowsOf(Menu menu)
{
    // Walks the whole table and keeps the matching rows, so their order is the table's. The
    // pointers lead into the static table: the caller owns nothing and may keep them.
    QList<const CommandRow *> rows;
    for (const CommandRow &row : kRows)
        if (row.menu == menu) rows << &row;
    return rows;
}

// The reverse of markToolItem(). Besides the tools' separators and sub-menus, an item with no
// data, with data that is not a number or with a number outside the table gives nullopt, as does a
// null item, so callers can pass whatever action was triggered.
std::optional<Command> commandOf(const QAction *item)
{
    // Stays false for a null item, and toInt() leaves it false for data that is missing or not a
    // number. Without it a failed conversion could not be told from a stored 0.
    bool ok = false;
    const int value = item ? item->data().toInt(&ok) - kDataBase : -1;
    // With 47 commands the valid data runs from 26501 to 26547. 26507 gives 6, which is ZoomIn; a
    // separator's 26500 gives -1 and 26548 gives 47, and both are refused. The range must be
    // tested before the cast, as commandRow() does not test it.
    if (!ok || value < 0 || value >= int(Command::Count)) return std::nullopt;
    return Command(value);
}

bool isToolItem(const QAction *item)
{
    // The bound is one below kDataBase so that separators and sub-menus count as well. Missing
    // data reads as 0 and is therefore not the tools' own. There is no upper bound: any item whose
    // data is a number from 26500 up is taken for one of the tools', so other code must not put
    // such numbers on items that share these menus.
    return item && item->data().toInt() >= kDataBase - 1;
}

// item must not be null. The mark takes the place of any data the action had, so an item of the
// tools cannot carry other data of its own.
void markToolItem(QAction *item, std::optional<Command> command)
{
    // ToggleDevTools is 0 in the enum and is stored as 26501. The numbers follow the enum's order
    // and change when it does, so they are fit for the running menus but not for being saved.
    item->setData(command ? kDataBase + int(*command) : kDataBase - 1);
}

} // namespace tools
