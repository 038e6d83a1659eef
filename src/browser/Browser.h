#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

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
    // Address of the main page's visible entry; empty when there is no browser.
    QUrl visibleUrl() const;

    // A further page of this component (one it opened); it reports console messages like the main
    // page and is closed with the component.
    QWebEnginePage *adoptPage(BrowserPage *page);
    QList<QWebEnginePage *> pages() const;

    // Closes every page of the component; allBrowsersClosed follows from the event loop, also when
    // there was nothing to close.
    void closeAllBrowsers();

    // Whether WebRTC may use only the default route and proxied connections (the default).
    void setWebRtcPublicInterfacesOnly(bool on) { m_webRtcPublicOnly = on; }

    // The main page's current document: a number that changes with every load of the main frame.
    quint64 document() const { return m_document; }
    // While consoleMessage is delivered: the main page's document that logged it, 0 for other pages.
    quint64 consoleDocument() const { return m_consoleDocument; }
    // Fires the event "velmora-notice-click" on the main frame's window, with detail (JSON text) as its
    // detail, if the main page still shows that document; false (and nothing happens) otherwise.
    bool dispatchNoticeClick(const QString &detail, quint64 document);

    // Navigation of the main page; nothing happens without one.
    void load(const QUrl &url);
    void goBack();
    void goForward();

Q_SIGNALS:
    // The main page exists (mainPage()); it has not loaded yet.
    void afterCreated();
    void titleChanged(const QString &title);
    // The load progress of an adopted page, in percent.
    void adoptedPageProgress(int percent);
    // A console message of any page of the component.
    void consoleMessage(int level, const QString &message, int line, const QString &source);
    void allBrowsersClosed();

private:
    void wire(BrowserPage *page);

    QWebEngineProfile *m_profile;
    QPointer<QWebEngineView> m_view;
    QList<QPointer<BrowserPage>> m_pages; // the main page first
    bool m_webRtcPublicOnly = true;
    quint64 m_document = 0;
    quint64 m_consoleDocument = 0;
};

} // namespace browser
