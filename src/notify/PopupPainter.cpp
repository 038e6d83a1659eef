/*
 * Paints the pop-up background into a QImage with a small software pen, so the result does not
 * depend on a widget style. paintPopupBackground() layers its work: a plain base, the colour
 * bands, the grey frame, then the bevel lines, where later strokes cover earlier ones.
 * sharedPopupBackground() keeps a few finished images by size and calls the painter only when a
 * size is not among them.
 */
#include "notify/PopupPainter.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace notify {

namespace {

const QRgb clBtnFace = qRgb(240, 240, 240);
const QRgb clGray = qRgb(0x80, 0x80, 0x80);
const QRgb clSilver = qRgb(0xC0, 0xC0, 0xC0);
const QRgb clWhite = qRgb(0xFF, 0xFF, 0xFF);

int redOf(Color c)
{
    return c & 0xFF;
}
int greenOf(Color c)
{
    return (c >> 8) & 0xFF;
}
int blueOf(Color c)
{
    return (c >> 16) & 0xFF;
}

// a * b / c rounded to the nearest integer, halves away from zero.
int scaleRounded(int a, int b, int c)
{
    // Rounding works on magnitudes, so both signs round alike: 1 * 5 / 2 gives (5 + 1) / 2 = 3,
    // and 1 * -5 / 2 gives -3. The product is formed in 64 bits so that it cannot overflow; c must
    // not be 0.
    const long long p = static_cast<long long>(a) * b;
    const long long q = c;
    const long long magnitude = (std::llabs(p) + std::llabs(q) / 2) / std::llabs(q);
    return static_cast<int>(((p < 0) != (q < 0)) ? -magnitude : magnitude);
}

// Raster drawing with the semantics of a pen that moves and draws lines ending just before their end
// point; pixels outside the image are dropped.
class Canvas {
public:
    explicit Canvas(QImage &image) : m_image(image) {}

    void setPen(QRgb colour) { m_pen = colour; }
    void moveTo(int x, int y) { m_x = x, m_y = y; }
    void lineTo(int x, int y)
    {
        const int dx = x - m_x, dy = y - m_y;
        const int steps = std::max(std::abs(dx), std::abs(dy));
        // The end point is left out: (0, 1) to (3, 3) takes three steps and sets (0, 1), (1, 2)
        // and (2, 2). A line to its own start has no steps and draws nothing.
        for (int k = 0; k < steps; ++k) {
            // Along the major axis one pixel per step; the minor axis rounded to the nearest pixel.
            const int px = m_x + (std::abs(dx) == steps ? k * (dx > 0 ? 1 : -1) : scaleRounded(k, dx, steps));
            const int py = m_y + (std::abs(dy) == steps ? k * (dy > 0 ? 1 : -1) : scaleRounded(k, dy, steps));
            pixel(px, py, m_pen);
        }
        // The pen rests on the pixel it left out, so a following lineTo() draws it, in whatever
        // colour is set by then.
        m_x = x, m_y = y;
    }
    void fill(int left, int top, int right, int bottom, QRgb colour)
    {
        for (int y = std::max(top, 0); y < std::min(bottom, m_image.height()); ++y)
            for (int x = std::max(left, 0); x < std::min(right, m_image.width()); ++x)
                m_image.setPixel(x, y, colour);
    }
    // The outline of a rectangle whose right and bottom edges are exclusive.
    void frame(int left, int top, int right, int bottom)
    {
        // Each side leaves its last corner to the next side, and the final corner was set by the
        // first side, so the outline closes without gaps.
        moveTo(left, top);
        lineTo(right - 1, top);
        lineTo(right - 1, bottom - 1);
        lineTo(left, bottom - 1);
        lineTo(left, top);
    }

private:
    void pixel(int x, int y, QRgb colour)
    {
        if (x >= 0 && y >= 0 && x < m_image.width() && y < m_image.height()) m_image.setPixel(x, y, colour);
    }

    QImage &m_image;
    QRgb m_pen = 0;
    int m_x = 0, m_y = 0;
};

} // namespace

QImage paintPopupBackground(int width, int height, Color startColor, Color endColor)
{
    // A side of 0 would make a null image, hence at least one pixel. The new image's pixels are
    // uninitialised until the fill.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(clBtnFace);
    Canvas canvas(image);

    // Gradient in bands from the start colour to the end colour.
    const int top = 4, bottom = height - 4, left = 4, right = width - 4;
    const int h = bottom - top;
    if (startColor == endColor) {
        canvas.fill(left, top, right, bottom, qRgb(redOf(startColor), greenOf(startColor), blueOf(startColor)));
    } else if (h > 0) {
        // At least two bands keep the divisor n - 1 below from being 0. For a height of 128, h is
        // 120, n is 50 and b is 2, so the bands cover 100 rows.
        const int n = std::max(2, std::min(50, h));
        const int b = h / n;
        for (int i = 0; i < n; ++i) {
            // The first band has exactly the start colour and the last exactly the end colour.
            // With the default gradient and 50 bands, red runs from 235 to 40, and band 1 gets 235
            // - 4 = 231.
            const int red = redOf(startColor) + scaleRounded(i, redOf(endColor) - redOf(startColor), n - 1);
            const int green = greenOf(startColor) + scaleRounded(i, greenOf(endColor) - greenOf(startColor), n - 1);
            const int blue = blueOf(startColor) + scaleRounded(i, blueOf(endColor) - blueOf(startColor), n - 1);
            canvas.fill(left, top + i * b, right, top + (i + 1) * b, qRgb(red, green, blue));
        }
        // The rows left over by the whole-number band height take the end colour: 20 rows in the
        // example of height 128.
        canvas.fill(left, top + n * b, right, bottom, qRgb(redOf(endColor), greenOf(endColor), blueOf(endColor)));
    }

    canvas.setPen(clGray);
    // The frame lies on the outermost pixels of the gradient, so it has to be drawn after it.
    canvas.frame(4, 4, width - 4, height - 4);

    // Bevel.
    canvas.setPen(clSilver);
    // The pen runs on from stroke to stroke here, so changing the order or dropping a lineTo()
    // shifts the strokes after it.
    canvas.moveTo(0, 0);
    canvas.lineTo(width, 0);
    canvas.setPen(clWhite);
    canvas.lineTo(width, 1);
    canvas.lineTo(0, 1);
    canvas.setPen(clGray);
    canvas.lineTo(3, 3);
    canvas.lineTo(width - 4, 3);
    canvas.lineTo(width - 5, 4);
    canvas.lineTo(4, 4);

    canvas.setPen(clSilver);
    // The left side mirrors the top with x and y swapped, starting again from the corner.
    canvas.moveTo(0, 0);
    canvas.lineTo(0, height);
    canvas.setPen(clWhite);
    canvas.lineTo(1, height);
    canvas.lineTo(1, 1);
    canvas.setPen(clGray);
    canvas.lineTo(3, 3);
    canvas.lineTo(3, height - 4);
    canvas.lineTo(4, height - 5);
    canvas.lineTo(4, 4);

    const struct {
        QRgb pen;
        int x0, y0, x1, y1;
    } lines[] = {
        {clGray, 0, height, width, height},
        {clWhite, 3, height - 3, width - 3, height - 3},
        {clSilver, 4, height - 4, width - 4, height - 4},
        {clGray, width - 1, 1, width - 1, height - 1},
        {clWhite, width - 3, 3, width - 3, height - 3},
        {clSilver, width - 4, 4, width - 4, height - 4},
    };
    for (const auto &line : lines) {
        canvas.setPen(line.pen);
        canvas.moveTo(line.x0, line.y0);
        canvas.lineTo(line.x1, line.y1);
    }
    return image;
}

QImage sharedPopupBackground(int width, int height)
{
    // Pop-ups of one size share one image: a screen full of them paints the gradient once.
    struct Entry {
        int width, height;
        QImage image;
    };
    static std::array<Entry, 4> cache{};
    static size_t next = 0;
    // Only the size is compared, which is enough because the entries all use the default colours.
    // Unused slots hold null images and are skipped.
    for (const Entry &e : cache)
        if (!e.image.isNull() && e.width == width && e.height == height) return e.image;
    Entry &slot = cache[next];
    // Slots are refilled in turn: a fifth size replaces the one stored first, even if that was
    // used a moment ago.
    next = (next + 1) % cache.size();
    slot = {width, height, paintPopupBackground(width, height)};
    return slot.image;
}

} // namespace notify
