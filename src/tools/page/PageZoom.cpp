#include "tools/page/PageZoom.h"

#include "tools/page/ZoomLadder.h"

#include <QWebEnginePage>

namespace tools {

PageZoom::PageZoom(Host host, QObject *parent) : QObject(parent), m_host(std::move(host)) {}

void PageZoom::setZoom(double factor)
{
    if (!m_page) return;
    m_page->setZoomFactor(factor);
    // What the engine now holds, not what was asked for.
    if (m_host.statusText) m_host.statusText(ZoomLadder::statusText(m_page->zoomFactor()));
}

void PageZoom::zoomIn()
{
    if (m_page) setZoom(ZoomLadder::stepUp(m_page->zoomFactor()));
}

void PageZoom::zoomOut()
{
    if (m_page) setZoom(ZoomLadder::stepDown(m_page->zoomFactor()));
}

void PageZoom::resetZoom()
{
    setZoom(ZoomLadder::resetFactor);
}

void PageZoom::attach(QWebEnginePage *page)
{
    m_page = page;
}

} // namespace tools
