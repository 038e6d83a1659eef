#pragma once

#include <QObject>
#include <QPointer>

namespace windows {
class ChildWindowHost;
}
class QWebEngineNewWindowRequest;
class QWebEnginePage;
#include "windows/ChildBrowserWindow.h"

namespace windows {

// The main browser's requests for new windows: an ordinary page in a child window at three quarters
// of the main window, the file-showing address in a small one, everything else in a plain window of
// the main browser. Keeps one child window ready (`m_spare`), counts and closes the children for
// the shutdown.
class ChildWindowRouter : public QObject {
    Q_OBJECT
public:
    explicit ChildWindowRouter(ChildWindowHost *host, QObject *parent = nullptr);
    ChildWindowHost *host() const { return m_host; }
    ~ChildWindowRouter() override;

    // Routes the page's requests; the first attached page (the main page) also brings the first spare.
    void attachMainPage(QWebEnginePage *page);

    // Hands the spare to the request; false (the request is cancelled) when there is no spare or it
    // was handed out and not replaced yet.
    bool takeRequest(QWebEngineNewWindowRequest &request, int width, int height);

    int childCount() const;
    void closeChildren();
    // A child window that held a page has gone: during the shutdown, the last one closes the main
    // window again.
    void onChildDestroyed();

    ChildBrowserWindow *spare() const { return m_spare.data(); }

Q_SIGNALS:
    // A child window was shown for a page.
    void childShown(ChildBrowserWindow *child);

private:
    void onNewWindowRequested(QWebEngineNewWindowRequest &request);
    void openInPlainWindow(QWebEngineNewWindowRequest &request);
    void createNextChild();
    void createSpare();

    ChildWindowHost *m_host;
    QPointer<ChildBrowserWindow> m_spare;
};

} // namespace windows
