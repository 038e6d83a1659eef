#pragma once

#include "tools/Command.h"

#include <QList>

class QMenu;
class QObject;

namespace tools {

class BrowserTools;

// Adds the rows to menu: their separators, their sub-menus, their captions and checks as they are now,
// each item running its row's method. An unavailable row is left out, or (keepUnavailable) disabled.
// Returns the items made.
QList<QAction *> addRows(QMenu *menu, const QList<const CommandRow *> &rows, BrowserTools &tools, QObject *context,
                         bool keepUnavailable);

} // namespace tools
