#include "tools/PageMenu.h"

#include "browser/Browser.h"
#include "browser/DevToolsChannel.h"
#include "tools/ColorScheme.h"
#include "tools/DevToolsPanel.h"
#include "tools/DevToolsResults.h"

#include <QActionGroup>
#include <QMenu>
#include <QWebEnginePage>

namespace tools {

PageMenu::PageMenu(Parts parts, QObject *parent) : QObject(parent), m_parts(parts)
{
    connect(m_parts.browser, &browser::Browser::contextMenuRequested, this, &PageMenu::onContextMenuRequested);
}

void PageMenu::setHandler(Command id, std::function<void()> handler)
{
    m_handlers.insert(int(id), std::move(handler));
}

QString PageMenu::printPageStyleScript()
{
    return QStringLiteral("var css = '@page {size: A4; margin: 0;} @media print {html, body {width: 210mm; height: "
                          "297mm;}}'; var style = document.createElement('style'); style.type = 'text/css'; "
                          "style.appendChild(document.createTextNode(css)); document.head.appendChild(style);");
}

void PageMenu::onContextMenuRequested(QWebEnginePage *page, const QPoint &point)
{
    QWidget *view = browser::Browser::viewOf(page);
    QMenu *menu = m_parts.browser->createStandardContextMenu(page, view);
    if (!menu) return;
    menu->setObjectName(QStringLiteral("PageMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (m_parts.browser->isSameBrowser(page)) {
        resolveClickedFrame(page, point);
        addMainRows(menu, point);
    } else {
        QAction *show = menu->addAction(QStringLiteral("Show DevTools"));
        show->setData(int(ShowDevTools));
        connect(show, &QAction::triggered, this, [this, page = QPointer<QWebEnginePage>(page)] {
            if (page) showWindowDevTools(page);
        });
    }
    menu->popup(view->mapToGlobal(point));
}

void PageMenu::addMainRows(QMenu *menu, const QPoint &point)
{
    browser::Browser *b = m_parts.browser;
    // The block's separators are marked as its own, apart from the engine's.
    const auto separator = [menu] { menu->addSeparator()->setData(int(Separator)); };
    const auto add = [this, menu](const QString &caption, Command id, std::function<void()> action) {
        QAction *a = menu->addAction(caption);
        a->setData(int(id));
        if (!action) action = m_handlers.value(int(id));
        if (action)
            QObject::connect(a, &QAction::triggered, menu, std::move(action));
        else
            a->setEnabled(false);
        return a;
    };
    separator();
    add(QStringLiteral("Take snapshot..."), TakeSnapshot, {});
    add(QStringLiteral("Get navigation entries"), NavigationEntries, {});
    separator();
    add(QStringLiteral("Copy displayed text to clipboard"), CopyText, {});
    add(QStringLiteral("Copy HTML to clipboard"), CopyHtml, {});
    add(QStringLiteral("Copy HTML frame identifiers to clipboard"), CopyFrameIds, {});
    add(QStringLiteral("Copy HTML frame names to clipboard"), CopyFrameNames, {});
    separator();
    add(QStringLiteral("Save preferences as..."), SavePreferences, {});
    separator();
    add(QStringLiteral("Modify HTML document"), ModifyHtml, [this] { runInClickedFrame(printPageStyleScript()); });
    add(QStringLiteral("Print using Javascript"), PrintWithScript,
        [this] { runInClickedFrame(QStringLiteral("window.print();")); });
    add(QStringLiteral("Show server headers"), ShowHeaders, {});
    add(QStringLiteral("Browser information..."), BrowserInformation,
        [this] { m_parts.results->showBrowserInformation(); });
    if (m_parts.panel->isOpen())
        add(QStringLiteral("Hide DevTools"), HideDevTools, [this] { m_parts.panel->hide(); });
    else
        add(QStringLiteral("Show DevTools"), ShowDevTools, [this, point] { m_parts.panel->open(point); });
    if (b->audioMuted())
        add(QStringLiteral("Unmute audio"), UnmuteAudio, [b] { b->setAudioMuted(false); });
    else
        add(QStringLiteral("Mute audio"), MuteAudio, [b] { b->setAudioMuted(true); });
    separator();
    if (b->canZoomIn()) add(QStringLiteral("Increment zoom"), IncrementZoom, [b] { b->zoomIn(); });
    if (b->canZoomOut()) add(QStringLiteral("Decrement zoom"), DecrementZoom, [b] { b->zoomOut(); });
    if (b->canResetZoom()) add(QStringLiteral("Reset zoom"), ResetZoom, [b] { b->resetZoom(); });
    if (b->isFullScreen()) {
        separator();
        add(QStringLiteral("Exit fullscreen"), ExitFullScreen, [b] { b->exitFullScreen(); });
    }
    separator();
    QMenu *schemes = menu->addMenu(QStringLiteral("Color scheme"));
    schemes->menuAction()->setData(int(ColorSchemeMenu));
    auto *group = new QActionGroup(schemes);
    const struct {
        const char *caption;
        Command id;
        ColorScheme::Mode mode;
    } rows[] = {{"System", SchemeSystem, ColorScheme::Mode::System},
                {"Light", SchemeLight, ColorScheme::Mode::Light},
                {"Dark", SchemeDark, ColorScheme::Mode::Dark}};
    for (const auto &row : rows) {
        QAction *a = schemes->addAction(QString::fromLatin1(row.caption));
        a->setData(int(row.id));
        a->setCheckable(true);
        a->setChecked(m_parts.colorScheme->mode() == row.mode);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, mode = row.mode] { m_parts.colorScheme->setMode(mode); });
    }
}

void PageMenu::resolveClickedFrame(QWebEnginePage *page, const QPoint &point)
{
    // The page answers in its own (zoomed) pixels.
    m_clickedFrame = std::make_shared<ClickedFrame>();
    const double zoom = m_parts.browser->zoomFactor();
    m_parts.channel->execute(page, QStringLiteral("DOM.getNodeForLocation"),
                             {{QStringLiteral("x"), int(point.x() / zoom)},
                              {QStringLiteral("y"), int(point.y() / zoom)},
                              {QStringLiteral("includeUserAgentShadowDOM"), false}},
                             this, [frame = m_clickedFrame](const browser::DevToolsReply &reply) {
                                 if (reply.ok) frame->id = reply.result.value(QStringLiteral("frameId")).toString();
                                 frame->known = true;
                                 if (frame->waiting) std::exchange(frame->waiting, {})();
                             });
}

void PageMenu::runInClickedFrame(const QString &script)
{
    QWebEnginePage *page = m_parts.browser->mainPage();
    const std::shared_ptr<ClickedFrame> frame = m_clickedFrame;
    if (!page || !frame) return;
    if (!frame->known) {
        frame->waiting = [this, script] { runInClickedFrame(script); };
        return;
    }
    if (frame->id.isEmpty()) return;
    // A world of its own in that frame; a frame that is gone by now has none, and nothing runs.
    browser::DevToolsChannel *channel = m_parts.channel;
    channel->execute(
        page, QStringLiteral("Page.createIsolatedWorld"),
        {{QStringLiteral("frameId"), frame->id}, {QStringLiteral("worldName"), QStringLiteral("velmora")}}, this,
        [this, channel, page = QPointer<QWebEnginePage>(page), script](const browser::DevToolsReply &reply) {
            const int context = reply.result.value(QStringLiteral("executionContextId")).toInt();
            if (!reply.ok || !page || context == 0) return;
            channel->execute(page, QStringLiteral("Runtime.evaluate"),
                             {{QStringLiteral("expression"), script}, {QStringLiteral("contextId"), context}}, this,
                             [](const browser::DevToolsReply &) {});
        });
}

void PageMenu::showWindowDevTools(QWebEnginePage *page)
{
    QWidget *view = browser::Browser::viewOf(page);
    QWidget *owner = view ? view->window() : nullptr;
    QWidget *tools = m_parts.browser->createDevToolsView(page, owner);
    if (!tools) return;
    tools->setWindowFlag(Qt::Window);
    tools->setAttribute(Qt::WA_DeleteOnClose);
    tools->setWindowTitle(QStringLiteral("DevTools"));
    tools->setObjectName(QStringLiteral("DevToolsWindow"));
    tools->resize(1000, 700);
    tools->show();
}

} // namespace tools
