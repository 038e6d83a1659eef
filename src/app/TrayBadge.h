#pragma once

#include <QIcon>
#include <QString>

class QPainter;
class QRect;

namespace app {

// The count on the tray's bell: a small red disc in the icon's lower right corner with 1 to 9, then "9+";
// nothing for 0. The count is the page's own when it gives one, else the missed notices.
class TrayBadge {
public:
    static QString text(int count);
    // The page's unread count: its badge (navigator.setAppBadge) first, else a leading "(N)" of its title
    // ("(3) Gelen kutusu"); 0 when it gives none.
    static int pageCount(qint64 badge, const QString &title);
    // The count the bell shows: the page's when it gives one, else the missed notices'.
    static int shownCount(int pageCount, int missedCount) { return pageCount > 0 ? pageCount : missedCount; }
    // base drawn at each tray size, with the badge over it.
    static QIcon icon(const QIcon &base, int count);
    // Paints the badge over an icon that fills iconRect.
    static void paint(QPainter &painter, const QRect &iconRect, int count);
    // The sizes the icon is drawn at (those trays and title bars ask for).
    static QList<int> sizes() { return {16, 22, 24, 32, 48, 64}; }
};

} // namespace app
