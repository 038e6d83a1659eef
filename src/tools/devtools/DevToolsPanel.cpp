/*
 * Shows and hides a docked container whose DevTools view is created on opening and deleted on
 * closing. The container's hidden flag is the open state, and openChanged is sent when that state
 * changes.
 */
#include "tools/devtools/DevToolsPanel.h"

#include "browser/Browser.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace tools {

DevToolsPanel::DevToolsPanel(browser::Browser *browser, QSplitter *splitter, QWidget *window, QObject *parent)
    : QObject(parent), m_browser(browser), m_splitter(splitter), m_window(window), m_container(new QWidget(splitter))
{
    m_container->setObjectName(QStringLiteral("DevTools"));
    auto *layout = new QVBoxLayout(m_container);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter->addWidget(m_container);
    m_splitter->setHandleWidth(5);
    m_splitter->setChildrenCollapsible(false);
    m_container->hide();
}

bool DevToolsPanel::isOpen() const
{
    // isHidden() looks at the container's own flag, so the panel still counts as open while the
    // whole window is not visible.
    return !m_container->isHidden();
}

void DevToolsPanel::open(std::optional<QPoint> inspectAt)
{
    const bool opened = !isOpen();
    m_container->show();
    const int width = m_window->width() / 4;
    // With window and splitter 1600 wide and a handle of 5, the panel gets 400 and the page 1195.
    m_splitter->setSizes({m_splitter->width() - m_splitter->handleWidth() - width, width});
    QWebEnginePage *page = m_browser->mainPage();
    // A panel that is already open keeps its view and the inspector's state.
    if (!m_view && page) {
        m_view = m_browser->createDevToolsView(page, m_container);
        m_container->layout()->addWidget(m_view);
    }
    if (inspectAt && page) m_browser->inspectElementAt(page, *inspectAt);
    if (opened) Q_EMIT openChanged(true);
}

void DevToolsPanel::close()
{
    const bool wasOpen = isOpen();
    m_browser->closeDevTools(m_browser->mainPage());
    // The frontend's page goes with its view, and with them the memory of the inspector.
    delete m_view.data();
    m_container->hide();
    m_splitter->setSizes({m_splitter->width(), 0});
    if (wasOpen) Q_EMIT openChanged(false);
}

void DevToolsPanel::hide()
{
    close();
    m_browser->focusPage();
}

void DevToolsPanel::toggle()
{
    if (isOpen())
        hide();
    else
        open(QPoint(0, 0));
}

} // namespace tools
