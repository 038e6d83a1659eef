/*
 * Works out the number for the tray's bell and draws it. pageCount() narrows what a page reports
 * to an int, icon() renders the bell at each size and hands it to paint(), and paint() takes its
 * label from text(), where an empty label means no badge. Nothing is kept between calls.
 */
#include "app/TrayBadge.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

#include <limits>

namespace app {

QString TrayBadge::text(int count)
{
    if (count <= 0) return {};
    return count > 9 ? QStringLiteral("9+") : QString::number(count);
}

int TrayBadge::pageCount(qint64 badge, const QString &title)
{
    constexpr qint64 most = std::numeric_limits<int>::max();
    // Clamped while still 64 bits wide, since the cast to int would change a larger value.
    if (badge > 0) return int(std::min(badge, most));
    // Web mail and help desks put the count first, as browsers' tabs then show it.
    static const QRegularExpression leading(QStringLiteral("^\\s*\\((\\d{1,18})\\)"));
    // At most 18 digits match, so toLongLong() cannot overflow. "(3) Gelen kutusu" gives 3, "Gelen
    // kutusu (3)" gives 0.
    const QRegularExpressionMatch match = leading.match(title);
    return match.hasMatch() ? int(std::min(match.capturedView(1).toLongLong(), most)) : 0;
}

QIcon TrayBadge::icon(const QIcon &base, int count)
{
    QIcon result;
    for (int size : sizes()) {
        QPixmap pm = base.pixmap(size, size);
        // QIcon does not enlarge a small source, so the pixmap may come back smaller than asked.
        if (pm.size() != QSize(size, size)) pm = pm.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter p(&pm);
        paint(p, pm.rect(), count);
        p.end();
        result.addPixmap(pm);
    }
    return result;
}

void TrayBadge::paint(QPainter &painter, const QRect &iconRect, int count)
{
    const QString label = text(count);
    if (label.isEmpty()) return;
    // Large enough to read at 16 pixels: about two thirds of the icon's height.
    const int side = qMax(9, iconRect.height() * 5 / 8);
    const int width = label.size() > 1 ? side * 4 / 3 : side;
    // QRect::right() is left + width - 1, hence the + 1. On a 16 pixel icon side is 10, and "9+"
    // gets a disc 13 wide from x 3, y 6.
    const QRect disc(iconRect.right() + 1 - width, iconRect.bottom() + 1 - side, width, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, qMax(1, side / 10)));
    painter.setBrush(QColor(0xd3, 0x2f, 0x2f));
    painter.drawRoundedRect(disc, side / 2.0, side / 2.0);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(qMax(7, side * 3 / 4 - (label.size() > 1 ? 1 : 0)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(disc, Qt::AlignCenter, label);
    painter.restore();
}

} // namespace app
