// Shared by the end-to-end tests that read the tray's bell from its pixels: the program's tray icon on
// the X server, and the count its badge shows.
#pragma once

#include "ProgramHarness.h"
#include "app/TrayBadge.h"

#include <QPainter>

#include <limits>

namespace e2e {

// Whether every pixel of image is the same (an icon not drawn yet).
inline bool uniform(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0)) return false;
    return true;
}

// How far apart two images of the same size are: the sum of the channel differences.
inline qint64 distance(const QImage &a, const QImage &b)
{
    if (a.size() != b.size()) return std::numeric_limits<qint64>::max();
    qint64 d = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            d += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return d;
}

// The program's tray icon: its small window on the X server (none: id 0).
inline XWindow trayIcon(X11 &x, qint64 pid)
{
    XWindow icon;
    for (const XWindow &w : x.allWindowsOf(pid))
        if (w.geometry.width() <= 64 && w.geometry.height() <= 64 && w.geometry.width() > 0) icon = w;
    return icon;
}

// The count the bell shows: the badge whose drawing over the plain icon comes closest to it (10: "9+").
inline int badgeCount(X11 &x, quint32 icon, const QImage &plain)
{
    const QImage now = x.image(icon);
    int best = -1;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int count = 0; count <= 10; ++count) {
        QImage drawn = plain.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&drawn);
        app::TrayBadge::paint(p, drawn.rect(), count);
        p.end();
        const qint64 d = distance(now, drawn.convertToFormat(QImage::Format_RGB32));
        if (d < bestDistance) {
            bestDistance = d;
            best = count;
        }
    }
    return best;
}

} // namespace e2e
