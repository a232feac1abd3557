// SPDX-License-Identifier: MIT
#include "shortcutkeyevent.h"

#include <QKeyEvent>
#include <QTest>

class TestShortCutKeyEvent : public QObject
{
    Q_OBJECT

private slots:
    void keyDownShiftStateCountsThePressedModifier_data();
    void keyDownShiftStateCountsThePressedModifier();
};

namespace {
const Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
} // namespace

void TestShortCutKeyEvent::keyDownShiftStateCountsThePressedModifier_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Qt::KeyboardModifiers>("state");
    QTest::newRow("Ctrl, as synthesised") << int(Qt::Key_Control) << Qt::KeyboardModifiers() << Ctrl;
    QTest::newRow("Ctrl, as X11 gives it") << int(Qt::Key_Control) << Ctrl << Ctrl;
    QTest::newRow("Shift with Ctrl held") << int(Qt::Key_Shift) << Ctrl << CtrlShift;
    QTest::newRow("Alt with Ctrl held") << int(Qt::Key_Alt) << Ctrl << (Ctrl | Qt::AltModifier);
    QTest::newRow("letter") << int(Qt::Key_W) << CtrlShift << CtrlShift;
    QTest::newRow("keypad flag dropped") << int(Qt::Key_1) << (Ctrl | Qt::KeypadModifier) << Ctrl;
}

void TestShortCutKeyEvent::keyDownShiftStateCountsThePressedModifier()
{
    QFETCH(int, qtKey);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Qt::KeyboardModifiers, state);
    const QKeyEvent event(QEvent::KeyPress, qtKey, modifiers);
    QCOMPARE(keyDownShiftState(event), state);
}

QTEST_GUILESS_MAIN(TestShortCutKeyEvent)
#include "tst_shortcutkeyevent.moc"
