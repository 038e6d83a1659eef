#pragma once

#include "browser/BrowserPage.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

class QPushButton;
class QWebEngineDownloadRequest;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class QWebEngineView;
class TPopupRouter;

// A child browser window for a page that another page opened: its own browser, an optional
// navigation bar, the page title as caption. Closing it first closes its browser, then the window.
// Made in advance and hidden (the spare); it counts as a pop-up child once a page was handed to it.
class TK_NewBlank : public QWidget {
    Q_OBJECT
public:
    TK_NewBlank(TPopupRouter *router, QWebEngineProfile *profile, QWidget *owner);
    ~TK_NewBlank() override;

    // Takes the request's new page: false, and nothing changed, when this window holds one already.
    // AWidth and AHeight, when both positive, are the window's outer size, with the navigation bar.
    bool CreateClientHandler(QWebEngineNewWindowRequest &request, int AWidth, int AHeight);
    // Gives the window the size the page asked for and centres it on its screen.
    void ApplyPopupFeatures();

    bool ClientInitialized() const { return FClientInitialized; }
    bool Closing() const { return FClosing; }

    QWebEngineView *view() const { return CEFWindowParent1; }
    QWidget *navigationBar() const { return NavControlPnl; }
    QPushButton *urlButton() const { return UrlButton; }
    browser::BrowserPage *page() const { return Chromium1; }

    // The child window that shows page, if any.
    static TK_NewBlank *ofPage(const QObject *page);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Chromium1BeforePopup(QWebEngineNewWindowRequest &request);
    void Chromium1BeforeClose();
    void Chromium1Close();
    void Chromium1LoadEnd();
    void Chromium1TitleChange(const QString &title);
    void Chromium1BeforeDownload(QWebEngineDownloadRequest *download);
    void Chromium1DownloadUpdated(QWebEngineDownloadRequest *download);
    void UrlButtonClick();
    void BackBtnClick();
    void ForwardBtnClick();
    void ReloadBtnClick();
    void CenterOnScreen();

    QPointer<TPopupRouter> m_router;
    QWebEngineProfile *m_profile;
    QWebEngineView *CEFWindowParent1;
    QWidget *NavControlPnl;
    QPushButton *BackBtn;
    QPushButton *ForwardBtn;
    QPushButton *ReloadBtn;
    QPushButton *UrlButton;
    QPointer<browser::BrowserPage> Chromium1;

    bool FCanClose = false;
    bool FClosing = false;
    bool FClientInitialized = false;
    QRect FPopupFeatures; // the requested geometry; 0 stands for a value not given
    QSize m_outerSize;    // the outer size to reach once the window manager has framed the window
};
