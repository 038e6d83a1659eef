#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <QHash>

#include <functional>
#include <memory>

class QMenu;
class QWebEnginePage;
class QWidget;

namespace browser {
class Browser;
class DevToolsChannel;
} // namespace browser

namespace tools {

class ColorScheme;
class DevToolsPanel;
class DevToolsResults;

// The right-click menu of the main browser's pages: the engine's own items, then the developer tools,
// built afresh from the browser's state at every right-click. Pages of the main component in windows of
// their own get only "Show DevTools", which opens DevTools in a window of its own.
class PageMenu : public QObject {
    Q_OBJECT
public:
    enum Command {
        Separator = 26500, // the block's own separators
        ShowDevTools,
        HideDevTools,
        CopyHtml,
        ModifyHtml,
        PrintWithScript,
        ShowHeaders,
        CopyFrameIds,
        CopyFrameNames,
        SavePreferences,
        CopyText,
        TakeSnapshot,
        NavigationEntries,
        MuteAudio,
        UnmuteAudio,
        IncrementZoom,
        DecrementZoom,
        ResetZoom,
        ExitFullScreen,
        BrowserInformation,
        ColorSchemeMenu,
        SchemeSystem,
        SchemeLight,
        SchemeDark,
    };
    Q_ENUM(Command)

    struct Parts {
        browser::Browser *browser = nullptr;
        browser::DevToolsChannel *channel = nullptr;
        DevToolsPanel *panel = nullptr;
        DevToolsResults *results = nullptr;
        ColorScheme *colorScheme = nullptr;
    };
    explicit PageMenu(Parts parts, QObject *parent = nullptr);

    // The handler of a row whose work lives elsewhere (the page tools); a row without one is not usable.
    void setHandler(Command id, std::function<void()> handler);

    // The script that gives the document an A4 page for printing.
    static QString printPageStyleScript();

private:
    void onContextMenuRequested(QWebEnginePage *page, const QPoint &point);
    void addMainRows(QMenu *menu, const QPoint &point);
    void resolveClickedFrame(QWebEnginePage *page, const QPoint &point);
    void runInClickedFrame(const QString &script);
    void showWindowDevTools(QWebEnginePage *page);

    Parts m_parts;
    QHash<int, std::function<void()>> m_handlers;
    struct ClickedFrame {
        bool known = false;
        QString id; // empty: none (the browser could not tell)
        std::function<void()> waiting;
    };
    // The frame under the last right-click; an item chosen before the browser has said which it is
    // waits for the answer.
    std::shared_ptr<ClickedFrame> m_clickedFrame;
};

} // namespace tools
