#pragma once

#include <QObject>

namespace browser {
class Browser;
}

namespace tools {

// The browser's own keys that a page leaves: Esc leaves full screen (as "Exit fullscreen" does), F5
// and Ctrl+R reload the page in front (the main page or a window's). A key in a page goes to the page
// first: it counts only when it comes back unconsumed.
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
