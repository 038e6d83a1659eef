/*
 * Paints a small close button without any image file. Each paint event draws the glyph afresh at
 * the widget's current pixel ratio, so no cached picture can go stale when that ratio changes.
 */
#include "notify/CloseButton.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace notify {

CloseButton::CloseButton(QWidget *parent) : QAbstractButton(parent)
{
    setText(tr("Kapat"));
    setAccessibleName(tr("Kapat"));
    setToolTip(tr("Kapat"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
}

QSize CloseButton::sizeHint() const
{
    // 11 + 2 * 4 = 19 logical pixels a side; paintEvent shifts the glyph by the same Margin, which
    // centres it at this size.
    return {GlyphSize + 2 * Margin, GlyphSize + 2 * Margin};
}

QImage CloseButton::glyph(qreal devicePixelRatio)
{
    // Rounded up so that a fractional ratio cuts no edge off: at 1.5, 16.5 becomes 17 device
    // pixels.
    const int side = int(std::ceil(GlyphSize * devicePixelRatio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, GlyphSize, GlyphSize), 2.5, 2.5);
    p.fillPath(square, QColor(226, 82, 38));
    // The cross is cut out of the square: the pop-up's background shows through it.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(QPen(Qt::transparent, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 3), QPointF(8, 8));
    p.drawLine(QPointF(8, 3), QPointF(3, 8));
    return image;
}

void CloseButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPointF(Margin, Margin), glyph(devicePixelRatioF()));
}

} // namespace notify
