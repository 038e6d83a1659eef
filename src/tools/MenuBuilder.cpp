#include "tools/MenuBuilder.h"

#include "tools/BrowserTools.h"

#include <QActionGroup>
#include <QMenu>

namespace tools {
namespace {

struct SubMenuLook {
    const char *title;
    const char *objectName;
    bool exclusive; // its items are choices of one setting
};

SubMenuLook lookOf(SubMenu subMenu)
{
    switch (subMenu) {
    case SubMenu::Zoom:
        return {"Zoom", "zoomMenu", false};
    case SubMenu::ColorScheme:
        return {"Color scheme", "colorSchemeMenu", true};
    case SubMenu::None:
        break;
    }
    return {"", "", false};
}

} // namespace

QList<QAction *> addRows(QMenu *menu, const QList<const CommandRow *> &rows, BrowserTools &tools, QObject *context,
                         bool keepUnavailable)
{
    QList<QAction *> made;
    const char *separator = nullptr; // the one waiting for its group's first item
    QMenu *sub = nullptr;
    SubMenu subKind = SubMenu::None;
    for (const CommandRow *row : rows) {
        if (*row->separatorBefore) separator = row->separatorBefore;
        const bool available = !row->available || row->available(tools);
        if (!available && !keepUnavailable) continue;
        if (separator) {
            QAction *line = menu->addSeparator();
            if (qstrcmp(separator, "-") != 0) line->setObjectName(QString::fromLatin1(separator));
            markToolItem(line);
            separator = nullptr;
        }
        QMenu *in = menu;
        if (row->subMenu != SubMenu::None) {
            if (!sub || subKind != row->subMenu) {
                const SubMenuLook look = lookOf(row->subMenu);
                sub = menu->addMenu(QString::fromLatin1(look.title));
                subKind = row->subMenu;
                sub->setObjectName(QString::fromLatin1(look.objectName));
                sub->menuAction()->setObjectName(QString::fromLatin1(look.objectName));
                markToolItem(sub->menuAction());
                if (look.exclusive) new QActionGroup(sub);
            }
            in = sub;
        }
        QAction *a = in->addAction(QString::fromLatin1(row->captionNow ? row->captionNow(tools) : row->caption));
        if (row->objectName) a->setObjectName(QString::fromLatin1(row->objectName));
        markToolItem(a, row->command);
        if (row->checked) {
            a->setCheckable(true);
            a->setChecked(row->checked(tools));
            if (auto *group = in->findChild<QActionGroup *>(QString(), Qt::FindDirectChildrenOnly)) group->addAction(a);
        }
        a->setEnabled(available);
        QObject::connect(a, &QAction::triggered, context, [&tools, run = row->run] { run(tools); });
        made << a;
    }
    return made;
}

} // namespace tools
