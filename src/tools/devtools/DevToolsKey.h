#pragma once

#include <QObject>

#include <functional>

namespace tools {

// F12 anywhere in the program toggles the DevTools panel, once per press, on release; the key's
// repeats while held do nothing. A key in a page goes to the page first: it counts only when it comes
// back unconsumed.
class DevToolsKey : public QObject {
    Q_OBJECT
public:
    explicit DevToolsKey(std::function<void()> toggle, QObject *parent = nullptr);
    ~DevToolsKey() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_toggle;
};

} // namespace tools
