#pragma once

#include <QList>

namespace browser {

// The zoom ladder of the program's menus, Chromium's own, in per cent: 25, 33, 50, 67, 75, 80, 90, 100,
// 110, 125, 150, 175, 200, 250, 300, 400, 500. The steps 33 and 67 are the engine's thirds (1/3 and 2/3),
// the factors its page zoom commands use too. The page menu (Browser::zoomIn) and the tool menu
// (tools::PageZoom) both step along it.
namespace ZoomLadder {

// The zoom factors of the steps, lowest first.
const QList<double> &factors();
// The factor one step up (or down) from factor: the next step in that direction when factor lies
// between two steps, factor's own step unchanged at either end.
double stepUp(double factor);
double stepDown(double factor);
// Whether there is a step above (below) factor.
bool canStepUp(double factor);
bool canStepDown(double factor);
// Whether factor is the ladder's step (the engine gives back a factor that may differ in the last digits).
bool same(double a, double b);
constexpr double resetFactor = 1.0;

} // namespace ZoomLadder

} // namespace browser
