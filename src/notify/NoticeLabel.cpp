/*
 * Wraps a pop-up's text into lines and paints them itself in place of QLabel's own drawing.
 * Measuring and painting both go through fitLines() with the label's font, and both reserve
 * accentRoom() above the first line. Those two must stay in step, or a height from heightFor()
 * would no longer hold the lines that paintEvent() draws.
 */
#include "notify/NoticeLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace notify {

NoticeLabel::NoticeLabel(QWidget *parent) : QLabel(parent)
{
    // QLabel's default would take text that looks like markup for rich text.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

int NoticeLabel::accentRoom(const QFont &font)
{
    // The bounding rectangle covers every pixel the letters can paint, antialiasing included.
    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.boundingRect(QStringLiteral("İĞÜŞÖÇÂÎÛ"));
    // ink.top() is negative above the baseline: with a top of -13.2 and an ascent of 12 the room
    // is ceil(1.2) + 1 = 3.
    return std::max(0, int(std::ceil(-ink.top() - metrics.ascent()))) + 1;
}

QStringList NoticeLabel::fitLines(const QString &text, const QFont &font, int width, int maxLines)
{
    maxLines = std::max(maxLines, 1);
    QStringList lines;
    bool more = false;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList paragraphs = plain.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        if (lines.size() >= maxLines) {
            more = true;
            break;
        }
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A line beyond the limit is created only to learn that text remains; it is never
            // stored.
            if (lines.size() >= maxLines) {
                more = true;
                break;
            }
            // The line has no text range until its width is set.
            line.setLineWidth(width);
            lines.append(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        if (more) break;
    }
    if (more && !lines.isEmpty()) {
        const QFontMetrics metrics(font);
        const QString ellipsis(QChar(0x2026));
        QString last = lines.last();
        // Makes room for the ellipsis; at a very small width it may stand alone.
        while (!last.isEmpty() && metrics.horizontalAdvance(last + ellipsis) > width)
            last.chop(1);
        lines.last() = last.trimmed() + ellipsis;
    }
    return lines;
}

int NoticeLabel::maxLines(int height) const
{
    // Height 40, accent room 3 and spacing 16 give 37 / 16 = 2 lines; too small a height still
    // gives one.
    return std::max(1, (height - accentRoom(font())) / QFontMetrics(font()).lineSpacing());
}

int NoticeLabel::heightOfLines(int lines) const
{
    const QFontMetrics metrics(font());
    return accentRoom(font()) + std::max(lines, 1) * metrics.lineSpacing();
}

int NoticeLabel::heightFor(int width, int maxHeight) const
{
    const int needed = int(fitLines(text(), font(), width, maxLines(maxHeight)).size());
    // That one guaranteed line can be taller than maxHeight, hence the cap.
    return std::min(heightOfLines(needed), maxHeight);
}

QStringList NoticeLabel::shownLines() const
{
    return fitLines(text(), font(), contentsRect().width(), maxLines(contentsRect().height()));
}

void NoticeLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const QFontMetrics metrics(font());
    // drawText() takes the baseline, not the top of the line.
    int baseline = area.top() + accentRoom(font()) + metrics.ascent();
    for (const QString &line : shownLines()) {
        int x = area.left();
        if (alignment() & Qt::AlignHCenter) x += (area.width() - metrics.horizontalAdvance(line)) / 2;
        painter.drawText(QPoint(x, baseline), line);
        baseline += metrics.lineSpacing();
    }
}

} // namespace notify
