#pragma once

#include "tools/Host.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>

class QWebEnginePage;

namespace tools {

// The tool menu's zoom steps on the main page, along the program's one zoom ladder (browser::ZoomLadder, which
// the page menu steps along too), the zoom shown in the status bar.
class PageZoom : public QObject {
    Q_OBJECT
public:
    explicit PageZoom(Host host, QObject *parent = nullptr);

    void attach(QWebEnginePage *page);

    void zoomIn();
    void zoomOut();
    void resetZoom();

    // "Zoom : " + the percentage + "%": the percentage in general format with up to 15 significant digits
    // and the locale's decimal separator.
    static QString statusText(double factor, const QLocale &locale = QLocale());

private:
    void setZoom(double factor);

    Host m_host;
    QPointer<QWebEnginePage> m_page;
};

} // namespace tools
