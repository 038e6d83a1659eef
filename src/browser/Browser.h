#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QMenu;
class QPoint;
class QWebEngineProfile;
class QWebEnginePage;
class QWebEngineView;
class QWidget;

namespace browser {

class BrowserPage;

// One browser component: the main page shown in a view inside a host widget, and the further pages
// that it opens. Console messages of all of them arrive through one signal.
class Browser : public QObject {
    Q_OBJECT
public:
    explicit Browser(QWebEngineProfile *profile, QObject *parent = nullptr);
    ~Browser() override;

    // Creates the view in host and opens defaultUrl. False when a browser exists already.
    bool createBrowser(QWidget *host, const QUrl &defaultUrl);
    // True while the main page exists.
    bool initialized() const { return !m_view.isNull(); }
    bool isSameBrowser(const QWebEnginePage *page) const;

    QWebEngineView *view() const;
    QWebEnginePage *mainPage() const;
    BrowserPage *mainBrowserPage() const;
    // Address of the main page's visible entry; empty when there is no browser.
    QUrl visibleUrl() const;

    // A further page of this component (one it opened); it reports console messages like the main
    // page and is closed with the component.
    QWebEnginePage *adoptPage(BrowserPage *page);
    QList<QWebEnginePage *> pages() const;

    // Closes every page of the component; allBrowsersClosed follows from the event loop, also when
    // there was nothing to close.
    void closeAllBrowsers();
    // Asks the component's pages one by one whether they may go, as closing them would: pagesMayClose
    // when all may, pageStays at the first that stays. False when there is no page to ask.
    bool askPagesToClose();

    // The main-frame addresses whose pages play media without a user's gesture; the others keep the
    // engine's rule. One rule for all pages of profile (none: the engine's rule everywhere).
    static void setAutoplayRule(QWebEngineProfile *profile, std::function<bool(const QUrl &)> allowed);

    // Whether WebRTC may use only the default route and proxied connections (the default).
    void setWebRtcPublicInterfacesOnly(bool on) { m_webRtcPublicOnly = on; }

    // The main page's current document: a number that changes with every load of the main frame.
    quint64 document() const { return m_document; }
    // Fires the event "velmora-notice-click" on the main frame's window, with detail (JSON text) as its
    // detail, if the main page still shows that document; false (and nothing happens) otherwise.
    bool dispatchNoticeClick(const QString &detail, quint64 document);

    // Navigation of the main page; nothing happens without one.
    void load(const QUrl &url);
    void goBack();
    void goForward();

    // The engine's own context-menu items for the last right-click in page's view (null without one).
    QMenu *createStandardContextMenu(QWebEnginePage *page, QWidget *parent) const;
    // The view that shows page, as a widget (null when none does).
    static QWidget *viewOf(QWebEnginePage *page);
    // The widget inside a view that takes the page's keys: its key events go to the page first and come
    // back to the view's parent when the page leaves them.
    static bool isPageInputWidget(const QObject *object);
    // Reloads the page that window shows (the one with the keyboard focus when it shows several, never a
    // DevTools page); false when it shows none.
    static bool reloadPageIn(QWidget *window);

    // Zoom of the main page, along the program's zoom ladder (ZoomLadder) between its limits (25 % and 500 %).
    double zoomFactor() const;
    bool canZoomIn() const;
    bool canZoomOut() const;
    bool canResetZoom() const;
    void zoomIn();
    void zoomOut();
    void resetZoom();

    bool audioMuted() const;
    void setAudioMuted(bool muted);
    // Whether the main page shows in full screen.
    bool isFullScreen() const { return m_fullScreen; }
    void exitFullScreen();
    // The main page's title; empty when there is no browser.
    QString title() const;
    // The main page's badge count; 0: none.
    qint64 appBadge() const { return m_appBadge; }

    // DevTools for page, in a new view made in parent (a top-level window when parent is a window of
    // its own); it shows until closeDevTools or until the view goes.
    QWidget *createDevToolsView(QWebEnginePage *page, QWidget *parent);
    void closeDevTools(QWebEnginePage *page);
    // Selects in page's DevTools the element at point, when that is the point of the last right-click in
    // the page (the engine inspects only there); false otherwise.
    bool inspectElementAt(QWebEnginePage *page, const QPoint &point);
    // Gives the main page the keyboard focus.
    void focusPage();

Q_SIGNALS:
    // The main page exists (mainPage()); it has not loaded yet.
    void afterCreated();
    void titleChanged(const QString &title);
    // The main page's badge (navigator.setAppBadge): its count, 0 when it has none. A new document starts
    // without one.
    void appBadgeChanged(qint64 count);
    // The load progress of an adopted page, in percent.
    void adoptedPageProgress(int percent);
    // A console message of any page of the component; page: the one that logged it (a QWebEnginePage,
    // given as an object so that code which does not see the engine can pass it on); document: the main
    // page's document that logged it (see document()), 0 for other pages.
    void consoleMessage(QObject *page, quint64 document, int level, const QString &message, int line,
                        const QString &source);
    void allBrowsersClosed();
    void pagesMayClose();
    void pageStays();
    // A page asks the user whether to leave it; the question shows next.
    void leaveQuestionAsked();
    // A right-click in the view of page (the main page or an adopted one), at point in the view.
    void contextMenuRequested(QWebEnginePage *page, const QPoint &point);

private:
    void wire(BrowserPage *page);
    void watchContextMenu(QWebEnginePage *page);
    void setZoomFactor(double factor);
    bool askNextPage();

    QWebEngineProfile *m_profile;
    QPointer<QWebEngineView> m_view;
    QList<QPointer<BrowserPage>> m_pages;  // the main page first
    QList<QPointer<BrowserPage>> m_asking; // pages still to be asked whether they may go
    bool m_webRtcPublicOnly = true;
    quint64 m_document = 0;
    bool m_fullScreen = false;
    qint64 m_appBadge = 0;
    void setAppBadge(qint64 count);
};

} // namespace browser
