#pragma once

#include <QSize>
#include <QString>

class QWidget;
class QWebEngineProfile;

namespace browser {
class BrowserPage;
}

namespace windows {

// What the pop-up windows and the downloads need of the main window.
class ChildWindowHost {
public:
    virtual ~ChildWindowHost() = default;
    // The main window: parent of the child windows and dialogs.
    virtual QWidget *window() = 0;
    virtual QSize clientSize() const = 0;
    virtual QWebEngineProfile *profile() const = 0;
    // The main window's browsers are being closed.
    virtual bool closing() const = 0;
    // The program is ending: its child windows are being closed, no new one is to be made.
    virtual bool closingChildren() const = 0;
    // A child window that held a page has gone (during the shutdown the main window goes on closing).
    virtual void childWindowGone() = 0;
    virtual void showStatusText(const QString &text) = 0;
    // A further page of the main browser component, opened in a plain window of its own.
    virtual void adoptPage(browser::BrowserPage *page) = 0;
    // A page of a child window: it is brought back when its renderer dies.
    virtual void watchRenderer(browser::BrowserPage *) {}
};

} // namespace windows
