#pragma once

#include <QObject>
#include <QPointer>

class QWebEnginePage;

namespace browser {
class DevToolsChannel;
}

namespace tools {

// The colour scheme the main page is told the user prefers (prefers-color-scheme). The engine forgets
// the emulation when it replaces the page's protocol target on a navigation, so it is set again at every
// load.
class ColorScheme : public QObject {
    Q_OBJECT
public:
    enum class Mode { System, Light, Dark };
    Q_ENUM(Mode)

    explicit ColorScheme(browser::DevToolsChannel *channel, QObject *parent = nullptr);

    void attach(QWebEnginePage *page);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);

private:
    void apply();

    browser::DevToolsChannel *m_channel;
    QPointer<QWebEnginePage> m_page;
    Mode m_mode = Mode::System;
};

} // namespace tools
