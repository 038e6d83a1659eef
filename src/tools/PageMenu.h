#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWebEnginePage;

namespace tools {

class BrowserTools;

// The right-click menu of the main browser's pages: the engine's own items, then the developer tools of
// the command table, built afresh from the browser's state at every right-click. Pages of the main
// component in windows of their own get only "Show DevTools", which opens DevTools in a window of its own. Without
// the developer tools (BrowserTools::isEnabled), every page gets the engine's items only.
class PageMenu : public QObject {
    Q_OBJECT
public:
    explicit PageMenu(BrowserTools &tools);

    // Where the last right-click on the main page was, in the view's pixels.
    QPoint clickedPoint() const { return m_point; }
    // Runs script in the frame under the last right-click on the main page (once the browser has said
    // which it is); nothing runs when there was none, or it is gone.
    void runInClickedFrame(const QString &script);
    // Opens DevTools, in a window of its own, for the page of another window that was right-clicked last.
    void showClickedWindowDevTools();

    // The script that gives the document an A4 page for printing.
    static QString printPageStyleScript();

private:
    void onContextMenuRequested(QWebEnginePage *page, const QPoint &point);
    void resolveClickedFrame(QWebEnginePage *page, const QPoint &point);

    BrowserTools &m_tools;
    QPoint m_point;
    QPointer<QWebEnginePage> m_windowPage;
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
