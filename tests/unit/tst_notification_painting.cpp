// The pop-up's background as the user sees it: the image kept beside this test (the gradient, the frame
// and the bevel of a pop-up of the program's size), within a small tolerance, and shared by the pop-ups of
// one size.
#include "notify/PopupGeometry.h"
#include "notify/PopupPainter.h"

#include <QColor>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

QImage golden()
{
    return QImage(QStringLiteral(VELMORA_SOURCE_DIR "/tests/golden/popup-background-250x150.png"))
        .convertToFormat(QImage::Format_RGB32);
}

// The largest difference of one colour channel between the two images, -1 when their sizes differ.
int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size()) return -1;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max(
                {largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

} // namespace

class TestNotificationPainting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backgroundIsTheGoldenImage();
    void sharedBackgroundFitsItsSize();
};

void TestNotificationPainting::backgroundIsTheGoldenImage()
{
    const QImage expected = golden();
    QCOMPARE(expected.size(), QSize(notify::PopupGeometry::Width, notify::PopupGeometry::Height));
    const QImage painted = notify::paintPopupBackground(notify::PopupGeometry::Width, notify::PopupGeometry::Height);
    const int difference = largestDifference(painted.convertToFormat(QImage::Format_RGB32), expected);
    QVERIFY2(difference >= 0 && difference <= 2, qPrintable(QString::number(difference)));
    // Other colours are another picture.
    QVERIFY(largestDifference(notify::paintPopupBackground(250, 150, 255, 255), expected) > 2);
}

void TestNotificationPainting::sharedBackgroundFitsItsSize()
{
    // More sizes than the cache holds, then the program's size again: the image still fits and is painted alike.
    for (const int height : {100, 110, 120, 130, 140})
        QCOMPARE(notify::sharedPopupBackground(250, height).size(), QSize(250, height));
    const QImage shared = notify::sharedPopupBackground(250, 150);
    QCOMPARE(largestDifference(shared.convertToFormat(QImage::Format_RGB32), golden()), 0);
    // Pop-ups of one size share one image.
    QCOMPARE(notify::sharedPopupBackground(250, 150).cacheKey(), shared.cacheKey());
}

QTEST_APPLESS_MAIN(TestNotificationPainting)
#include "tst_notification_painting.moc"
