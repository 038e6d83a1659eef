/*
 * Computes what reserved screen edges leave of a monitor, by arithmetic alone with no call to the
 * X server. Both kinds of strut take the same form, an older one through fullEdges(), before
 * workAreaFromStruts() cuts the monitor with them.
 */
#include "platform/x11/Struts.h"

#include <algorithm>

namespace platform::x11 {

Strut Strut::fullEdges(int left, int right, int top, int bottom, QSize root)
{
    return {left, right,           top, bottom, 0, root.height() - 1, 0, root.height() - 1, 0, root.width() - 1,
            0,    root.width() - 1};
}

QRect workAreaFromStruts(const QRect &monitor, QSize root, const std::vector<Strut> &struts)
{
    int left = monitor.left(), top = monitor.top();
    // Exclusive ends make each size a plain difference; QRect's right() and bottom() are
    // inclusive.
    int right = monitor.right() + 1, bottom = monitor.bottom() + 1; // exclusive
    for (const Strut &s : struts) {
        // Each reserved band as a rectangle of the root window; only those over the monitor count.
        const QRect leftBand(0, s.leftStartY, s.left, s.leftEndY - s.leftStartY + 1);
        const QRect rightBand(root.width() - s.right, s.rightStartY, s.right, s.rightEndY - s.rightStartY + 1);
        const QRect topBand(s.topStartX, 0, s.topEndX - s.topStartX + 1, s.top);
        const QRect bottomBand(s.bottomStartX, root.height() - s.bottom, s.bottomEndX - s.bottomStartX + 1, s.bottom);
        if (s.left > 0 && leftBand.intersects(monitor)) left = std::max(left, leftBand.right() + 1);
        if (s.right > 0 && rightBand.intersects(monitor)) right = std::min(right, rightBand.left());
        // With a monitor at y 0, a top strut of 30 gives a band whose bottom() is 29, so top
        // becomes 30; a second one of 20 changes nothing.
        if (s.top > 0 && topBand.intersects(monitor)) top = std::max(top, topBand.bottom() + 1);
        if (s.bottom > 0 && bottomBand.intersects(monitor)) bottom = std::min(bottom, bottomBand.top());
    }
    // If the cuts together leave nothing, all of them are dropped.
    if (right <= left || bottom <= top) return monitor;
    return QRect(left, top, right - left, bottom - top);
}

} // namespace platform::x11
