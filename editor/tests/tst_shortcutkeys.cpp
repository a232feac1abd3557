// SPDX-License-Identifier: MIT
#include "shortcutkeys.h"

#include <QTest>

class TestShortCutKeys : public QObject
{
    Q_OBJECT

private slots:
    void entryNumbers_data();
    void entryNumbers();
    void ordinaryKeys_data();
    void ordinaryKeys();
    void everyEntryOnce();
    void keyNames_data();
    void keyNames();
    void keyOfEvent_data();
    void keyOfEvent();
};

namespace {
const Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
} // namespace

void TestShortCutKeys::entryNumbers_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("state");
    QTest::addColumn<int>("entry");
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << Ctrl << 1;
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << Ctrl << 26;
    QTest::newRow("Ctrl+0") << int(Qt::Key_0) << Ctrl << 27;
    QTest::newRow("Ctrl+9") << int(Qt::Key_9) << Ctrl << 36;
    QTest::newRow("Ctrl+Shift+A") << int(Qt::Key_A) << CtrlShift << 37;
    QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << CtrlShift << 62;
    QTest::newRow("Ctrl+Shift+0") << int(Qt::Key_0) << CtrlShift << 63;
    QTest::newRow("Ctrl+Shift+5") << int(Qt::Key_5) << CtrlShift << 68;
    QTest::newRow("Ctrl+Shift+9") << int(Qt::Key_9) << CtrlShift << 72;
}

void TestShortCutKeys::entryNumbers()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, state);
    QFETCH(int, entry);
    QCOMPARE(ShortCutIndex(key, state), entry);
}

void TestShortCutKeys::ordinaryKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("state");
    QTest::newRow("Ctrl+Alt+A") << int(Qt::Key_A) << (Ctrl | Qt::AltModifier);
    QTest::newRow("Ctrl+Shift+Alt+A") << int(Qt::Key_A) << (CtrlShift | Qt::AltModifier);
    QTest::newRow("Ctrl+Meta+A") << int(Qt::Key_A) << (Ctrl | Qt::MetaModifier);
    QTest::newRow("Shift+A") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("A") << int(Qt::Key_A) << Qt::KeyboardModifiers();
    QTest::newRow("Alt+1") << int(Qt::Key_1) << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Ctrl+F1") << int(Qt::Key_F1) << Ctrl;
    QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << Ctrl;
    QTest::newRow("Ctrl+Shift+!") << int(Qt::Key_Exclam) << CtrlShift;
    QTest::newRow("Ctrl+keypad 1") << int(Qt::Key_1) << (Ctrl | Qt::KeypadModifier);
    QTest::newRow("Ctrl+Shift+keypad 0") << int(Qt::Key_0) << (CtrlShift | Qt::KeypadModifier);
}

void TestShortCutKeys::ordinaryKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, state);
    QCOMPARE(ShortCutIndex(key, state), 0);
}

void TestShortCutKeys::everyEntryOnce()
{
    QList<int> entries;
    for (const Qt::KeyboardModifiers state : {Ctrl, CtrlShift}) {
        for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key)
            entries << ShortCutIndex(key, state);
        for (int key = Qt::Key_0; key <= Qt::Key_9; ++key)
            entries << ShortCutIndex(key, state);
    }
    std::sort(entries.begin(), entries.end());
    QList<int> expected;
    for (int n = 1; n <= ShortCutCount; ++n)
        expected << n;
    QCOMPARE(entries, expected);
}

void TestShortCutKeys::keyNames_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("name");
    QTest::newRow("1") << 1 << "Ctrl-A";
    QTest::newRow("2") << 2 << "Ctrl-B";
    QTest::newRow("26") << 26 << "Ctrl-Z";
    QTest::newRow("27") << 27 << "Ctrl-0";
    QTest::newRow("36") << 36 << "Ctrl-9";
    QTest::newRow("37") << 37 << "Ctl-Shft-A";
    QTest::newRow("59") << 59 << "Ctl-Shft-W";
    QTest::newRow("62") << 62 << "Ctl-Shft-Z";
    QTest::newRow("63") << 63 << "Ctl-Shft-0";
    QTest::newRow("64") << 64 << "Ctl-Shft-1";
    QTest::newRow("72") << 72 << "Ctl-Shft-9";
    QTest::newRow("0") << 0 << "";
    QTest::newRow("73") << 73 << "";
}

void TestShortCutKeys::keyNames()
{
    QFETCH(int, entry);
    QFETCH(QString, name);
    QCOMPARE(shortCutKeyName(entry), name);
}

void TestShortCutKeys::keyOfEvent_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<quint32>("virtualKey");
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<NativeKeyCodes>("codes");
    QTest::addColumn<int>("key");
    const auto none = NativeKeyCodes::None;
    const auto xkb = NativeKeyCodes::XkbKeycodes;
    const auto windows = NativeKeyCodes::WindowsVirtualKeys;
    // Synthesised events (tests) carry no native codes.
    QTest::newRow("letter") << int(Qt::Key_Q) << CtrlShift << 0u << 0u << none << int('Q');
    QTest::newRow("digit") << int(Qt::Key_5) << CtrlShift << 0u << 0u << none << int('5');
    QTest::newRow("keypad digit") << int(Qt::Key_5) << (Ctrl | Qt::KeypadModifier) << 0u << 0u << none
                                  << 0;
    QTest::newRow("F1") << int(Qt::Key_F1) << Ctrl << 0u << 0u << none << 0;
    QTest::newRow("shifted 1, no codes") << int(Qt::Key_Exclam) << CtrlShift << 0u << 0u << none << 0;
    // Measured under X11: Ctrl+Shift+1 arrives as '!' with the keysym '!'
    // and the keycode 10; keypad 1 without Num Lock as End, keycode 87.
    QTest::newRow("X11 Ctrl+Shift+1")
        << int(Qt::Key_Exclam) << CtrlShift << 0x21u << 10u << xkb << int('1');
    QTest::newRow("X11 Ctrl+Shift+9")
        << int(Qt::Key_ParenLeft) << CtrlShift << 0x28u << 18u << xkb << int('9');
    QTest::newRow("X11 Ctrl+Shift+0")
        << int(Qt::Key_ParenRight) << CtrlShift << 0x29u << 19u << xkb << int('0');
    QTest::newRow("X11 Ctrl+Shift+-") << int(Qt::Key_Underscore) << CtrlShift << 0x5fu << 20u << xkb << 0;
    QTest::newRow("X11 keypad End")
        << int(Qt::Key_End) << (Ctrl | Qt::KeypadModifier) << 0xff9cu << 87u << xkb << 0;
    QTest::newRow("X11 Ctrl+A") << int(Qt::Key_A) << Ctrl << 0x61u << 38u << xkb << int('A');
    QTest::newRow("Windows Ctrl+Shift+1")
        << int(Qt::Key_Exclam) << CtrlShift << 0x31u << 2u << windows << int('1');
    QTest::newRow("Windows Ctrl+Shift+0")
        << int(Qt::Key_ParenRight) << CtrlShift << 0x30u << 11u << windows << int('0');
    QTest::newRow("Windows numpad 1")
        << int(Qt::Key_1) << (Ctrl | Qt::KeypadModifier) << 0x61u << 79u << windows << 0;
    QTest::newRow("Windows F1") << int(Qt::Key_F1) << Ctrl << 0x70u << 59u << windows << 0;
}

void TestShortCutKeys::keyOfEvent()
{
    QFETCH(int, qtKey);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(quint32, virtualKey);
    QFETCH(quint32, scanCode);
    QFETCH(NativeKeyCodes, codes);
    QFETCH(int, key);
    QCOMPARE(shortCutKey(qtKey, modifiers, virtualKey, scanCode, codes), key);
}

QTEST_GUILESS_MAIN(TestShortCutKeys)
#include "tst_shortcutkeys.moc"
