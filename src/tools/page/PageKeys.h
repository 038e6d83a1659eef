#pragma once

#include <QObject>

namespace browser {
class Browser;
}

namespace tools {

// The browser's own keys: Esc leaves the main page's full screen (as "Exit fullscreen" does) before the
// page sees it; F5 and Ctrl+R reload the page in front (the main page or a window's), and since these go to
// the page first, they count only when they come back unconsumed.
class PageKeys : public QObject {
    Q_OBJECT
public:
    explicit PageKeys(browser::Browser *browser, QObject *parent = nullptr);
    ~PageKeys() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    browser::Browser *m_browser;
};

} // namespace tools
