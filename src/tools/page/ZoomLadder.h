#pragma once

#include <QList>
#include <QLocale>
#include <QString>

namespace tools {

// The tool menu's zoom ladder, in per cent: 25, 33, 50, 67, 75, 90, 100, 110, 125, 150, 175, 200, 250,
// 300, 400, 500. The steps 33 and 67 are the engine's own thirds (1/3 and 2/3), the factors its page
// zoom commands use too, so that both menus land on the same zoom.
namespace ZoomLadder {

// The zoom factors of the steps, lowest first.
const QList<double> &factors();
// The factor one step up (or down) from factor: the next step in that direction when factor lies
// between two steps, factor's own step unchanged at either end.
double stepUp(double factor);
double stepDown(double factor);
constexpr double resetFactor = 1.0;

// "Zoom : " + the percentage + "%": the percentage in general format with up to 15 significant digits
// and the locale's decimal separator.
QString statusText(double factor, const QLocale &locale = QLocale());

} // namespace ZoomLadder

} // namespace tools
