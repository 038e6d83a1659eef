#include "tools/PageMenu.h"

#include "browser/Browser.h"
#include "browser/DevToolsChannel.h"
#include "tools/BrowserTools.h"
#include "tools/MenuBuilder.h"
#include "tools/page/FrameScript.h"

#include <QMenu>
#include <QWebEnginePage>

namespace tools {

PageMenu::PageMenu(BrowserTools &tools) : QObject(&tools), m_tools(tools)
{
    connect(m_tools.host().browser, &browser::Browser::contextMenuRequested, this, &PageMenu::onContextMenuRequested);
}

QString PageMenu::printPageStyleScript()
{
    return QStringLiteral("var css = '@page {size: A4; margin: 0;} @media print {html, body {width: 210mm; height: "
                          "297mm;}}'; var style = document.createElement('style'); style.type = 'text/css'; "
                          "style.appendChild(document.createTextNode(css)); document.head.appendChild(style);");
}

void PageMenu::onContextMenuRequested(QWebEnginePage *page, const QPoint &point)
{
    browser::Browser *b = m_tools.host().browser;
    QWidget *view = browser::Browser::viewOf(page);
    QMenu *menu = b->createStandardContextMenu(page, view);
    if (!menu) return;
    menu->setObjectName(QStringLiteral("PageMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!m_tools.isEnabled()) {
        // Without the developer tools, the browser's own items only.
    } else if (b->isSameBrowser(page)) {
        m_point = point;
        resolveClickedFrame(page, point);
        addRows(menu, rowsOf(Menu::Page), m_tools, this, false);
    } else {
        m_windowPage = page;
        addRows(menu, rowsOf(Menu::WindowPage), m_tools, this, false);
    }
    menu->popup(view->mapToGlobal(point));
}

void PageMenu::resolveClickedFrame(QWebEnginePage *page, const QPoint &point)
{
    // The page answers in its own (zoomed) pixels.
    m_clickedFrame = std::make_shared<ClickedFrame>();
    const double zoom = m_tools.host().browser->zoomFactor();
    m_tools.host().channel->execute(page, QStringLiteral("DOM.getNodeForLocation"),
                                    {{QStringLiteral("x"), int(point.x() / zoom)},
                                     {QStringLiteral("y"), int(point.y() / zoom)},
                                     {QStringLiteral("includeUserAgentShadowDOM"), false}},
                                    this, [frame = m_clickedFrame](const browser::DevToolsReply &reply) {
                                        if (reply.ok)
                                            frame->id = reply.result.value(QStringLiteral("frameId")).toString();
                                        frame->known = true;
                                        if (frame->waiting) std::exchange(frame->waiting, {})();
                                    });
}

void PageMenu::runInClickedFrame(const QString &script)
{
    QWebEnginePage *page = m_tools.host().browser->mainPage();
    const std::shared_ptr<ClickedFrame> frame = m_clickedFrame;
    if (!page || !frame) return;
    if (!frame->known) {
        frame->waiting = [this, script] { runInClickedFrame(script); };
        return;
    }
    // A frame that is gone by now has no world of its own, and nothing runs.
    if (!frame->id.isEmpty()) runInFrame(m_tools.host().channel, page, frame->id, script, this);
}

void PageMenu::showClickedWindowDevTools()
{
    QWebEnginePage *page = m_windowPage;
    if (!page) return;
    QWidget *view = browser::Browser::viewOf(page);
    QWidget *owner = view ? view->window() : nullptr;
    QWidget *devTools = m_tools.host().browser->createDevToolsView(page, owner);
    if (!devTools) return;
    devTools->setWindowFlag(Qt::Window);
    devTools->setAttribute(Qt::WA_DeleteOnClose);
    devTools->setWindowTitle(QStringLiteral("DevTools"));
    devTools->setObjectName(QStringLiteral("DevToolsWindow"));
    devTools->resize(1000, 700);
    devTools->show();
}

} // namespace tools
