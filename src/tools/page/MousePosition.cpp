/*
 * Watches the page's view and its child widgets through an event filter and writes mouse moves to
 * the status panels. attach covers the children that exist already; eventFilter adds those made
 * later, as the view reports them with ChildAdded.
 */
#include "tools/page/MousePosition.h"

#include "browser/Browser.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWebEnginePage>
#include <QWidget>

namespace tools {

MousePosition::MousePosition(Host host, QObject *parent) : QObject(parent), m_host(std::move(host)) {}

void MousePosition::attach(QWebEnginePage *page)
{
    m_page = page;
    if (!page) return;
    if (QWidget *view = browser::Browser::viewOf(page)) {
        view->installEventFilter(this);
        // The widget that takes the page's input is made (and remade) inside the view.
        for (QObject *child : view->children())
            if (child->isWidgetType()) child->installEventFilter(this);
    }
}

bool MousePosition::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        // A view attached earlier keeps its filter, so the new child must belong to the current
        // page's view.
        if (child->isWidgetType() && m_page && watched == browser::Browser::viewOf(m_page))
            child->installEventFilter(this);
    } else if (event->type() == QEvent::MouseMove && browser::Browser::isPageInputWidget(watched)) {
        // Both callbacks may be unset; without closing, the window counts as open.
        if (m_host.setPanel && !(m_host.closing && m_host.closing())) {
            const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
            m_host.setPanel(2, xText(p.x()));
            m_host.setPanel(3, yText(p.y()));
        }
    }
    return QObject::eventFilter(watched, event);
}

QString MousePosition::xText(int x)
{
    // The value wraps at 16 bits: -1 is shown as 65535.
    return QStringLiteral("x : ") + QString::number(quint16(x));
}

QString MousePosition::yText(int y)
{
    return QStringLiteral("y : ") + QString::number(quint16(y));
}

} // namespace tools
