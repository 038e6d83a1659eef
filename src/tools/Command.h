#pragma once

#include <QString>

#include <optional>

class QAction;

namespace tools {

class BrowserTools;

// Every item of the tool menus. A new item is one row in Command.cpp and the method it runs.
enum class Command {
    // The tool menu (the navigation bar's ≡ button), in its order.
    ToggleDevTools,
    OpenFileUrl,
    OpenDataUrl,
    SaveAsMhtml,
    Print,
    PrintToPdf,
    ZoomIn,
    ZoomOut,
    ResetZoom,
    Preferences,
    ResolveHost,
    DownloadImage,
    SimulateKeyPresses,
    AcceptLanguage,
    FlushCookies,
    FindText,
    ClearCache,
    ClearStorage,
    TakeScreenshot,
    UserAgent,
    AllowDownloads,
    ToggleAudio,
    MemoryInformation,
    RuntimeInformation,
    // The main page's right-click menu, in its order.
    TakeSnapshot,
    NavigationEntries,
    CopyText,
    CopyHtml,
    CopyFrameIds,
    CopyFrameNames,
    SavePreferences,
    ModifyHtml,
    PrintWithScript,
    ShowHeaders,
    BrowserInformation,
    ShowDevTools,
    HideDevTools,
    MuteAudio,
    UnmuteAudio,
    IncrementZoom,
    DecrementZoom,
    PageResetZoom,
    ExitFullScreen,
    SchemeSystem,
    SchemeLight,
    SchemeDark,
    // The right-click menu of the main component's pages in windows of their own.
    ShowWindowDevTools,
    Count
};

enum class Menu { Tool, Page, WindowPage };

// Items shown together in a sub-menu of their menu.
enum class SubMenu { None, Zoom, ColorScheme };

struct CommandRow {
    Command command;
    Menu menu;
    const char *objectName; // what the item is, as tests find it ("zoomInItem"); null: none
    const char *caption;
    // Before the item, a separator with this object name ("zoomSeparator"; "": none, "-": one without a
    // name); it shows when an item after it (up to the next separator) does.
    const char *separatorBefore;
    SubMenu subMenu;
    // Whether the item is there (page menus) or usable (tool menu) now; null: always.
    bool (*available)(const BrowserTools &tools);
    // A check mark for the item; null: not checkable.
    bool (*checked)(const BrowserTools &tools);
    // The caption when the menu shows; null: the fixed caption.
    const char *(*captionNow)(const BrowserTools &tools);
    void (*run)(BrowserTools &tools);
};

// The row of command.
const CommandRow &commandRow(Command command);
// The rows of menu, in its order.
QList<const CommandRow *> rowsOf(Menu menu);

// The command an item of the menus runs; none for the engine's own items, separators and sub-menus.
std::optional<Command> commandOf(const QAction *item);
// True for the tools' own items (separators and sub-menus too), false for the engine's.
bool isToolItem(const QAction *item);
// Marks an item as the tools' own: with the command it runs, or none.
void markToolItem(QAction *item, std::optional<Command> command = std::nullopt);

} // namespace tools
