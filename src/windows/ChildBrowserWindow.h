#pragma once

#include "downloads/DownloadClient.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace browser {
class BrowserPage;
}
class QPushButton;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class QWebEngineView;
namespace windows {
class ChildWindowRouter;
}

namespace windows {

// A child browser window for a page that another page opened: its own browser, an optional
// navigation bar, the page title as caption. Closing it first closes its browser, then the window.
// Made in advance and hidden (the spare); it counts as a pop-up child once a page was handed to it.
class ChildBrowserWindow : public QWidget, public downloads::DownloadClient {
    Q_OBJECT
    Q_INTERFACES(downloads::DownloadClient)
public:
    ChildBrowserWindow(ChildWindowRouter *router, QWebEngineProfile *profile, QWidget *owner);
    ~ChildBrowserWindow() override;

    // Takes the request's new page: false, and nothing changed, when this window holds one already.
    // width and height, when both positive, are the window's outer size, with the navigation bar.
    bool takeRequest(QWebEngineNewWindowRequest &request, int width, int height);
    // Gives the window the size the page asked for and centres it on its screen.
    void applyPopupFeatures();

    bool clientInitialized() const { return m_clientInitialized; }
    bool closing() const { return m_closing; }

    QWebEngineView *view() const { return m_view; }
    QWidget *navigationBar() const { return m_navigationBar; }
    QPushButton *urlButton() const { return m_urlButton; }
    browser::BrowserPage *page() const;

    // The child window that shows page, if any.
    static ChildBrowserWindow *ofPage(const QObject *page);

    // The download of its page (the file-showing window).
    void showDownloadCaption(const QString &caption) override;
    void downloadDone() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void onNewWindowRequested(QWebEngineNewWindowRequest &request);
    void onBrowsersClosed();
    void onCloseRequested();
    void onLoadFinished();
    void onTitleChanged(const QString &title);
    void copyAddress();
    void goBack();
    void goForward();
    void reload();
    void centerOnScreen();

    QPointer<ChildWindowRouter> m_router;
    QWebEngineProfile *m_profile;
    QWebEngineView *m_view;
    QWidget *m_navigationBar;
    QPushButton *m_backButton;
    QPushButton *m_forwardButton;
    QPushButton *m_reloadButton;
    QPushButton *m_urlButton;
    QPointer<browser::BrowserPage> m_page;

    bool m_canClose = false;
    bool m_closing = false;
    bool m_clientInitialized = false;
    QRect m_popupFeatures; // the requested geometry; 0 stands for a value not given
    QSize m_outerSize;     // the outer size to reach once the window manager has framed the window
};

} // namespace windows
