// SPDX-License-Identifier: MIT
#include "statustext.h"

#include "paintcounter.h"

#include <QImage>
#include <QTest>

namespace {

bool hasInk(StatusText &status)
{
    const QImage image = status.grab().toImage();
    const QRgb ink = status.palette().color(QPalette::WindowText).rgb();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == ink)
                return true;
        }
    }
    return false;
}

} // namespace

class TestStatusText : public QObject
{
    Q_OBJECT
private slots:
    void drawsItsText();
    void textIsCurrentWhilePaintIsHeld();
    void unchangedTextPaintsNothing();
};

void TestStatusText::drawsItsText()
{
    StatusText status;
    status.resize(200, 16);
    QVERIFY(status.text().isEmpty());
    QVERIFY(!hasInk(status));
    status.setText(QStringLiteral("Sending Block"));
    QVERIFY(hasInk(status));
}

void TestStatusText::textIsCurrentWhilePaintIsHeld()
{
    StatusText status;
    status.resize(200, 16);
    status.show();
    QVERIFY(QTest::qWaitForWindowExposed(&status));
    PaintCounter counter(&status);
    status.setPaintHeld(true);
    for (int block = 0; block < 20; ++block) {
        status.setText(QStringLiteral("Sending Block"));
        QCOMPARE(status.text(), QStringLiteral("Sending Block"));
        status.setText(QStringLiteral("Waiting for receiver..."));
        QCOMPARE(status.text(), QStringLiteral("Waiting for receiver..."));
    }
    deliverRequestedPaints();
    QCOMPARE(counter.paints, 0);
    status.present();
    deliverRequestedPaints();
    QCOMPARE(counter.paints, 1);
    status.setText(QStringLiteral("Success - 440 cps"));
    status.setPaintHeld(false);
    QTRY_COMPARE(counter.paints, 2);
}

void TestStatusText::unchangedTextPaintsNothing()
{
    StatusText status;
    status.resize(200, 16);
    status.setText(QStringLiteral("Waiting for receiver..."));
    status.show();
    QVERIFY(QTest::qWaitForWindowExposed(&status));
    PaintCounter counter(&status);
    status.setPaintHeld(true);
    status.setText(QStringLiteral("Sending Block"));
    status.setText(QStringLiteral("Waiting for receiver..."));
    status.present();
    deliverRequestedPaints();
    QCOMPARE(counter.paints, 0);
    // A text that differs from the one on the screen is painted by that
    // same delivery.
    status.setText(QStringLiteral("Sending Block"));
    status.present();
    deliverRequestedPaints();
    QCOMPARE(counter.paints, 1);
}

QTEST_MAIN(TestStatusText)
#include "tst_statustext.moc"
