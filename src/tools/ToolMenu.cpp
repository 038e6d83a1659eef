/*
 * Builds the tool menu from the command table once and refreshes captions, checks and availability
 * from the browser's state at each showing. m_actions, indexed by command, links the two.
 */
#include "tools/ToolMenu.h"

#include "tools/BrowserTools.h"
#include "tools/MenuBuilder.h"

#include <QMenu>

namespace tools {

ToolMenu::ToolMenu(BrowserTools &tools, QWidget *parent) : QObject(parent), m_tools(tools), m_menu(new QMenu(parent))
{
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    const QList<const CommandRow *> rows = rowsOf(Menu::Tool);
    const QList<QAction *> actions = addRows(m_menu, rows, tools, this, true);
    for (QAction *a : actions)
        m_actions.at(std::size_t(*commandOf(a))) = a;
    // The first caption is the fixed one; the current one is set at each showing.
    if (QAction *devTools = action(Command::ToggleDevTools))
        devTools->setText(QString::fromLatin1(commandRow(Command::ToggleDevTools).caption));
    connect(m_menu, &QMenu::aboutToShow, this, &ToolMenu::aboutToShow);
}

void ToolMenu::aboutToShow()
{
    for (QAction *a : m_actions) {
        if (!a) continue;
        const CommandRow &row = commandRow(*commandOf(a));
        // A row without one of these functions leaves that property of its item alone.
        if (row.captionNow) a->setText(QString::fromLatin1(row.captionNow(m_tools)));
        if (row.checked) a->setChecked(row.checked(m_tools));
        if (row.available) a->setEnabled(row.available(m_tools));
    }
}

void ToolMenu::popup(QWidget *button)
{
    if (!button) return;
    // For a button 30 pixels high the menu opens at its local point 0,30. popup() does not wait
    // for a choice.
    m_menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

} // namespace tools
