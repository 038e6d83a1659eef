#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

class QSplitter;
class QWidget;

namespace browser {
class Browser;
}

namespace tools {

// DevTools of the main page, docked at the right of the window in a splitter. Each opening gives it a
// quarter of the window's width, whatever the user dragged it to before.
class DevToolsPanel : public QObject {
    Q_OBJECT
public:
    // The panel goes into splitter, after the page's widget; window gives the width.
    DevToolsPanel(browser::Browser *browser, QSplitter *splitter, QWidget *window, QObject *parent = nullptr);

    bool isOpen() const;
    // Opens (or, when open, widens again) the panel; with a point, the element there is selected.
    void open(std::optional<QPoint> inspectAt = std::nullopt);
    void close();
    // Closes and gives the page the keyboard focus back, or opens inspecting the page's top left
    // corner: F12 and the page menu.
    void toggle();
    void hide();
    QWidget *view() const { return m_view.data(); }
    QWidget *container() const { return m_container; }

Q_SIGNALS:
    void openChanged(bool open);

private:
    browser::Browser *m_browser;
    QSplitter *m_splitter;
    QWidget *m_window;
    QWidget *m_container;
    QPointer<QWidget> m_view;
};

} // namespace tools
