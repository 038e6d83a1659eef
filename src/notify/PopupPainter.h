#pragma once

#include <QImage>
#include <QtGlobal>

namespace notify {

// A colour as the web page's older notices gave it: red in the low byte, then green, then blue.
using Color = qint32;

// The pop-ups' gradient, from a light grey-blue at the top to green at the bottom.
constexpr Color GradientStart = 15921131;
constexpr Color GradientEnd = 4564776;

// The background of a pop-up of width x height, pixel by pixel: the gradient in bands from startColor to
// endColor inside a grey frame, and a bevel around it.
QImage paintPopupBackground(int width, int height, Color startColor = GradientStart, Color endColor = GradientEnd);
// paintPopupBackground's image with the pop-ups' gradient, shared by the pop-ups of one size.
QImage sharedPopupBackground(int width, int height);

} // namespace notify
