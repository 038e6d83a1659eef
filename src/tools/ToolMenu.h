#pragma once

#include "tools/Command.h"

#include <QObject>

#include <array>

class QAction;
class QMenu;
class QWidget;

namespace tools {

class BrowserTools;

// The tool menu under the navigation bar's configuration button, built from the command table.
class ToolMenu : public QObject {
    Q_OBJECT
public:
    ToolMenu(BrowserTools &tools, QWidget *parent);

    // Shows the menu just below the button's left edge.
    void popup(QWidget *button);
    QMenu *menu() const { return m_menu; }
    // The item of a command of the tool menu; null for the other commands.
    QAction *action(Command command) const { return m_actions.at(std::size_t(command)); }

private:
    void aboutToShow();

    BrowserTools &m_tools;
    QMenu *m_menu;
    std::array<QAction *, std::size_t(Command::Count)> m_actions{};
};

} // namespace tools
