// SPDX-License-Identifier: MIT
#include "windowplacement.h"

#include <QTest>

// Checks placeOnScreens with plain rectangles in place of real screens, so it runs without a
// display. Each table row gives the stored outer bounds, the available areas and the bounds
// expected back, and one test function runs them all with the same fallback point and caption
// height. Many rows come in pairs on either side of a limit, so a change of one pixel in the rules
// makes one of them fail. A separate test covers a caption height of zero.
Q_DECLARE_METATYPE(QList<QRect>)

namespace {

const QRect Large(0, 0, 1280, 1024);
const QRect Small(0, 0, 800, 600);
const QPoint FrameDefault(215, 150);
constexpr int Caption = 24;

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void placement_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QRect>("shown");

        QTest::newRow("defaults") << QRect(215, 150, 435, 324) << QList<QRect>{Small}
                                  << QRect(215, 150, 435, 324);
        QTest::newRow("partly off, caption seen")
            << QRect(600, 400, 435, 324) << QList<QRect>{Small} << QRect(600, 400, 435, 324);
        QTest::newRow("saved on a larger screen")
            << QRect(900, 700, 435, 324) << QList<QRect>{Small} << QRect(215, 150, 435, 324);
        QTest::newRow("same on the larger screen")
            << QRect(900, 700, 435, 324) << QList<QRect>{Large} << QRect(900, 700, 435, 324);
        // Judged by its caption, 800 - 770 = 30 px wide, not by the corner in sight. It moves to
        // the fallback but keeps its own size.
        QTest::newRow("a corner of 30 px")
            << QRect(770, 570, 298, 296) << QList<QRect>{Small} << QRect(215, 150, 298, 296);
        QTest::newRow("99 px of caption")
            << QRect(701, 100, 435, 324) << QList<QRect>{Small} << QRect(215, 150, 435, 324);
        QTest::newRow("100 px of caption")
            << QRect(700, 100, 435, 324) << QList<QRect>{Small} << QRect(700, 100, 435, 324);
        // Only 14 of the 24 caption rows are on the screen, and all of them are needed.
        QTest::newRow("caption above the top")
            << QRect(100, -10, 435, 324) << QList<QRect>{Small} << QRect(215, 150, 435, 324);
        // The lowest top that passes: 576 + 24 = 600, the height of the area. One pixel further
        // down, in the next row, 23 rows are left.
        QTest::newRow("caption whole at the bottom")
            << QRect(100, 576, 435, 324) << QList<QRect>{Small} << QRect(100, 576, 435, 324);
        QTest::newRow("caption cut at the bottom")
            << QRect(100, 577, 435, 324) << QList<QRect>{Small} << QRect(215, 150, 435, 324);
        QTest::newRow("left of the screen")
            << QRect(-400, 100, 435, 324) << QList<QRect>{Small} << QRect(215, 150, 435, 324);
        QTest::newRow("largest sizes")
            << QRect(0, 0, 32767, 32767) << QList<QRect>{Small} << QRect(0, 0, 800, 600);
        QTest::newRow("largest sizes, off the screen")
            << QRect(5000, 5000, 32767, 32767) << QList<QRect>{Small} << QRect(0, 0, 800, 600);
        // The height is cut from 2000 to 570, which leaves 0 as the only top that fits; the left
        // edge at 215 already fits and stays.
        QTest::newRow("taller than the work area")
            << QRect(215, 150, 435, 2000) << QList<QRect>{QRect(0, 0, 800, 570)}
            << QRect(215, 0, 435, 570);
        QTest::newRow("on the second screen")
            << QRect(1400, 100, 435, 324) << QList<QRect>{Large, QRect(1280, 0, 800, 600)}
            << QRect(1400, 100, 435, 324);
        // Large holds 80 px of the width and the second screen 355, so the second one decides. The
        // size fits it, so the window is not moved off the border between them.
        QTest::newRow("across both screens")
            << QRect(1200, 100, 435, 324) << QList<QRect>{Large, QRect(1280, 0, 800, 600)}
            << QRect(1200, 100, 435, 324);
        QTest::newRow("second screen gone")
            << QRect(1400, 100, 435, 324) << QList<QRect>{Large} << QRect(215, 150, 435, 324);
        // Large could hold 1000 x 1000 uncut; the result shows that the screen under the window
        // sets the limit.
        QTest::newRow("cut to its own screen")
            << QRect(1280, 0, 1000, 1000) << QList<QRect>{Large, QRect(1280, 0, 800, 600)}
            << QRect(1280, 0, 800, 600);
        QTest::newRow("no screens")
            << QRect(5000, 5000, 435, 324) << QList<QRect>{} << QRect(5000, 5000, 435, 324);
        QTest::newRow("work area below a panel")
            << QRect(215, 10, 435, 324) << QList<QRect>{QRect(0, 30, 800, 570)}
            << QRect(215, 150, 435, 324);
        // The size is cut to 400 x 300 and the window moved to 0, 0 before the caption is tested,
        // so it passes there without using FrameDefault.
        QTest::newRow("fallback off a tiny screen")
            << QRect(900, 900, 435, 324) << QList<QRect>{QRect(0, 0, 400, 300)} << QRect(0, 0, 400, 300);
    }

    void placement()
    {
        QFETCH(QRect, stored);
        QFETCH(QList<QRect>, areas);
        QFETCH(QRect, shown);
        QCOMPARE(placeOnScreens(stored, FrameDefault, areas, Caption), shown);
    }

    void withoutACaptionAWindowStillNeedsARowOnTheScreen()
    {
        // The area covers rows 0 to 599, so a top of 600 shows nothing, while 599 below shows the
        // single row that is required.
        QCOMPARE(placeOnScreens(QRect(100, 600, 200, 100), FrameDefault, {Small}, 0),
                 QRect(215, 150, 200, 100));
        QCOMPARE(placeOnScreens(QRect(100, 599, 200, 100), FrameDefault, {Small}, 0),
                 QRect(100, 599, 200, 100));
    }
};

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
