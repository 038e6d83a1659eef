#pragma once

#include "tools/Host.h"

#include <QObject>
#include <QPointer>

class QWebEnginePage;

namespace tools {

// The mouse position over the main page in the status bar's panels 2 and 3 (not while the window closes).
class MousePosition : public QObject {
    Q_OBJECT
public:
    explicit MousePosition(Host host, QObject *parent = nullptr);

    void attach(QWebEnginePage *page);

    // The texts of the panels for a position (low 16 bits of each).
    static QString xText(int x);
    static QString yText(int y);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Host m_host;
    QPointer<QWebEnginePage> m_page;
};

} // namespace tools
