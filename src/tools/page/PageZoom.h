#pragma once

#include "tools/Host.h"

#include <QObject>
#include <QPointer>

class QWebEnginePage;

namespace tools {

// The tool menu's zoom steps on the main page (see ZoomLadder), the zoom shown in the status bar.
class PageZoom : public QObject {
    Q_OBJECT
public:
    explicit PageZoom(Host host, QObject *parent = nullptr);

    void attach(QWebEnginePage *page);

    void zoomIn();
    void zoomOut();
    void resetZoom();

private:
    void setZoom(double factor);

    Host m_host;
    QPointer<QWebEnginePage> m_page;
};

} // namespace tools
