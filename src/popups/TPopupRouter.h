#pragma once

#include <QObject>
#include <QPointer>

class IPopupHost;
class QWebEngineNewWindowRequest;
class QWebEnginePage;
#include "popups/TK_NewBlank.h"

// The main browser's requests for new windows: an ordinary page in a child window at three quarters
// of the main window, the file-showing address in a small one, everything else in a plain window of
// the main browser. Keeps one child window ready (`FChildForm`), counts and closes the children for
// the shutdown.
class TPopupRouter : public QObject {
    Q_OBJECT
public:
    explicit TPopupRouter(IPopupHost *host, QObject *parent = nullptr);
    ~TPopupRouter() override;

    // Routes the page's requests; the first attached page (the main page) also brings the first spare.
    void attachMainPage(QWebEnginePage *page);

    // Hands the spare to the request; false (the request is cancelled) when there is no spare or it
    // was handed out and not replaced yet.
    bool CreateClientHandler(QWebEngineNewWindowRequest &request, int AWidth, int AHeight);

    int GetPopupChildCount() const;
    void ClosePopupChildren();
    // A child window that held a page has gone: during the shutdown, the last one closes the main
    // window again.
    void ChildDestroyedMsg();

    TK_NewBlank *spare() const { return FChildForm.data(); }

Q_SIGNALS:
    // A child window was shown for a page.
    void childShown(TK_NewBlank *child);

private:
    void Chromium1BeforePopup(QWebEngineNewWindowRequest &request);
    void OpenInPlainWindow(QWebEngineNewWindowRequest &request);
    void CreateNextChildMsg();
    void CreateSpare();

    IPopupHost *m_host;
    QPointer<TK_NewBlank> FChildForm;
};
