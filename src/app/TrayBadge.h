#pragma once

#include <QIcon>
#include <QString>

class QPainter;
class QRect;

namespace app {

// The count of missed notices on the tray's bell: a small red disc in the icon's lower right corner
// with 1 to 9, then "9+"; nothing for 0.
class TrayBadge {
public:
    static QString text(int count);
    // base drawn at each tray size, with the badge over it.
    static QIcon icon(const QIcon &base, int count);
    // Paints the badge over an icon that fills iconRect.
    static void paint(QPainter &painter, const QRect &iconRect, int count);
    // The sizes the icon is drawn at (those trays and title bars ask for).
    static QList<int> sizes() { return {16, 22, 24, 32, 48, 64}; }
};

} // namespace app
