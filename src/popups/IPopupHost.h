#pragma once

#include <QSize>
#include <QString>

class QWidget;
class QWebEngineProfile;

namespace browser {
class BrowserPage;
}

// What the pop-up windows and the downloads need of the main window.
class IPopupHost {
public:
    virtual ~IPopupHost() = default;
    // The main window: parent of the child windows and dialogs.
    virtual QWidget *HostWindow() = 0;
    virtual QSize HostClientSize() const = 0;
    virtual QWebEngineProfile *HostProfile() const = 0;
    // `FClosing` of the main window.
    virtual bool HostClosing() const = 0;
    // `FClosingChildren` of the main window.
    virtual bool HostClosingChildren() const = 0;
    // Closes the main window again, once the last child window has gone during the shutdown.
    virtual void HostCloseAgain() = 0;
    virtual void ShowStatusText(const QString &text) = 0;
    // A further page of the main browser component, opened in a plain window of its own.
    virtual void AdoptPage(browser::BrowserPage *page) = 0;
};
