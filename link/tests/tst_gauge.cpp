// SPDX-License-Identifier: MIT
#include "gauge.h"

#include "paintcounter.h"

#include <QImage>
#include <QTest>

namespace {

// The filled pixels along the bar: red ones, the rest the button colour.
// Anything else (a border, a text, a style's gradient) fails.
int redPixels(Gauge &gauge)
{
    const QImage image = gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb button = gauge.palette().color(QPalette::Button).rgb();
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel == qRgb(255, 0, 0))
                ++red;
            else if (pixel != button)
                return -1;
        }
    }
    return red;
}

} // namespace

class TestGauge : public QObject
{
    Q_OBJECT
private slots:
    void fillsRedOnButtonFace_data();
    void fillsRedOnButtonFace();
    void positionOutsideRangeIgnored();
    void paintIsScheduledNotImmediate();
    void heldPaintWaitsForPresent();
};

void TestGauge::fillsRedOnButtonFace_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("redPixels");
    QTest::addColumn<QRect>("redCorner");
    // 100 x 10 across, 10 x 100 upright, 0-50.
    QTest::newRow("across, empty") << int(Qt::Horizontal) << 0 << 0 << QRect();
    QTest::newRow("across, a fifth") << int(Qt::Horizontal) << 10 << 200 << QRect(0, 0, 20, 10);
    QTest::newRow("across, full") << int(Qt::Horizontal) << 50 << 1000 << QRect(0, 0, 100, 10);
    QTest::newRow("upright, a fifth") << int(Qt::Vertical) << 10 << 200 << QRect(0, 80, 10, 20);
    QTest::newRow("upright, full") << int(Qt::Vertical) << 50 << 1000 << QRect(0, 0, 10, 100);
}

void TestGauge::fillsRedOnButtonFace()
{
    QFETCH(int, orientation);
    QFETCH(int, value);
    QFETCH(int, redPixels);
    QFETCH(QRect, redCorner);
    Gauge gauge{Qt::Orientation(orientation)};
    gauge.resize(orientation == Qt::Horizontal ? QSize(100, 10) : QSize(10, 100));
    gauge.setRange(0, 50);
    gauge.setValue(value);
    QCOMPARE(gauge.value(), value);
    QCOMPARE(::redPixels(gauge), redPixels);
    if (!redCorner.isNull()) {
        const QImage image = gauge.grab().toImage();
        QCOMPARE(QColor(image.pixel(redCorner.topLeft())), QColor(Qt::red));
        QCOMPARE(QColor(image.pixel(redCorner.bottomRight())), QColor(Qt::red));
    }
}

void TestGauge::positionOutsideRangeIgnored()
{
    Gauge gauge(Qt::Horizontal);
    QCOMPARE(gauge.minimum(), 0);
    QCOMPARE(gauge.value(), 0);
    gauge.setRange(0, 1080);
    gauge.setValue(1000);
    gauge.setValue(1081);
    QCOMPARE(gauge.value(), 1000);
    gauge.setValue(-1);
    QCOMPARE(gauge.value(), 1000);
    gauge.setMaximum(3);
    QCOMPARE(gauge.maximum(), 3);
    QCOMPARE(gauge.value(), 0);
    gauge.setValue(3);
    QCOMPARE(gauge.value(), 3);
}

void TestGauge::paintIsScheduledNotImmediate()
{
    Gauge gauge(Qt::Horizontal);
    gauge.resize(100, 10);
    gauge.setRange(0, 1000);
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge));
    PaintCounter counter(&gauge);
    for (int value = 1; value <= 30; ++value)
        gauge.setValue(value);
    QCOMPARE(gauge.value(), 30);
    QCOMPARE(counter.paints, 0);
    QTRY_COMPARE(counter.paints, 1);
    // Moves within the same pixel paint nothing.
    gauge.setValue(31);
    gauge.setValue(32);
    deliverRequestedPaints();
    QCOMPARE(counter.paints, 1);
    // A move by a whole pixel is painted by that same delivery.
    gauge.setValue(40);
    deliverRequestedPaints();
    QCOMPARE(counter.paints, 2);
}

void TestGauge::heldPaintWaitsForPresent()
{
    Gauge gauge(Qt::Horizontal);
    gauge.resize(100, 10);
    gauge.setRange(0, 10);
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge));
    PaintCounter counter(&gauge);
    gauge.setPaintHeld(true);
    gauge.setValue(4);
    QCOMPARE(gauge.value(), 4);
    deliverRequestedPaints();
    QCOMPARE(counter.paints, 0);
    gauge.present();
    deliverRequestedPaints();
    QCOMPARE(counter.paints, 1);
    gauge.present();
    deliverRequestedPaints();
    QCOMPARE(counter.paints, 1);
    gauge.setValue(0);
    gauge.setPaintHeld(false);
    QTRY_COMPARE(counter.paints, 2);
    QCOMPARE(::redPixels(gauge), 0);
}

QTEST_MAIN(TestGauge)
#include "tst_gauge.moc"
