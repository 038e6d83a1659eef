#pragma once

#include <QRect>
#include <QSize>

#include <vector>

namespace platform::x11 {

// What one window reserves at the edges of the root window (_NET_WM_STRUT_PARTIAL, in root pixels):
// the width reserved from each edge of the root window and the range along that edge it covers.
struct Strut {
    int left = 0, right = 0, top = 0, bottom = 0;
    int leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
    int topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;

    // A strut of the older _NET_WM_STRUT kind: each edge reserved over its full length.
    static Strut fullEdges(int left, int right, int top, int bottom, QSize root);
};

// The part of monitor (root pixels) that no strut reserves: each strut that overlaps the monitor cuts
// the monitor's side that faces the strut's edge. Never empty while the monitor is not: a strut that
// would take it all is ignored.
QRect workAreaFromStruts(const QRect &monitor, QSize root, const std::vector<Strut> &struts);

} // namespace platform::x11
