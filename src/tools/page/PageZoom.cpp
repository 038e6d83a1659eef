/*
 * Steps the attached page's zoom along the shared ladder and reports the outcome through the
 * host's status text. Each step starts from the factor the page holds at that moment, so a zoom
 * changed elsewhere is taken into account.
 */
#include "tools/page/PageZoom.h"

#include "browser/ZoomLadder.h"

#include <QWebEnginePage>

namespace tools {

namespace ZoomLadder = browser::ZoomLadder;

PageZoom::PageZoom(Host host, QObject *parent) : QObject(parent), m_host(std::move(host)) {}

void PageZoom::setZoom(double factor)
{
    if (!m_page) return;
    m_page->setZoomFactor(factor);
    // What the engine now holds, not what was asked for.
    if (m_host.statusText) m_host.statusText(statusText(m_page->zoomFactor()));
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

QString PageZoom::statusText(double factor, const QLocale &locale)
{
    QLocale format = locale;
    format.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fifteen digits hide binary rounding: 1.1 * 100 shows as 110, while one third shows as
    // 33.3333333333333.
    return QStringLiteral("Zoom : ") + format.toString(factor * 100, 'g', 15) + u'%';
}

void PageZoom::attach(QWebEnginePage *page)
{
    m_page = page;
}

} // namespace tools
