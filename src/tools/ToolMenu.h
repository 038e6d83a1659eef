#pragma once

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace tools {

class DevToolsPanel;
class DevToolsResults;

// The tool menu under the navigation bar's configuration button.
class ToolMenu : public QObject {
    Q_OBJECT
public:
    struct Parts {
        DevToolsPanel *panel = nullptr;
        DevToolsResults *results = nullptr;
        std::function<bool()> downloadsAllowed;
        std::function<void()> toggleDownloads;
    };
    ToolMenu(Parts parts, QWidget *parent);

    // Gives the item with that object name ("Print1", ...) its handler and makes it usable.
    void setHandler(const QString &name, std::function<void()> handler);

    // Shows the menu just below the button's left edge.
    void popup(QWidget *button);
    QMenu *menu() const { return m_menu; }

private:
    void aboutToShow();

    Parts m_parts;
    QMenu *m_menu;
    QAction *m_devTools = nullptr;
    QAction *m_allowDownloads = nullptr;
};

} // namespace tools
