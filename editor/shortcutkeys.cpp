// SPDX-License-Identifier: MIT
#include "shortcutkeys.h"

#include "editortexts.h"

namespace {

constexpr int CtrlShiftOffset = 36;

bool isLetter(int key)
{
    return key >= Qt::Key_A && key <= Qt::Key_Z;
}

bool isDigit(int key)
{
    return key >= Qt::Key_0 && key <= Qt::Key_9;
}

// X11 and Wayland keycodes of the main keyboard row: 1-9 then 0.
constexpr quint32 XkbKeycodeOne = 10;
constexpr quint32 XkbKeycodeZero = 19;

} // namespace

bool isShortCutShiftState(Qt::KeyboardModifiers state)
{
    const Qt::KeyboardModifiers shiftKeys = state & ~Qt::KeypadModifier;
    return shiftKeys == Qt::ControlModifier || shiftKeys == (Qt::ControlModifier | Qt::ShiftModifier);
}

int ShortCutIndex(int key, Qt::KeyboardModifiers state)
{
    if (state.testFlag(Qt::KeypadModifier) || !isShortCutShiftState(state))
        return 0;
    int entry = 0;
    if (isLetter(key))
        entry = key - 64;
    else if (isDigit(key))
        entry = key - 21;
    else
        return 0;
    return state.testFlag(Qt::ShiftModifier) ? entry + CtrlShiftOffset : entry;
}

QString shortCutKeyName(int entry)
{
    if (entry < 1 || entry > ShortCutCount)
        return {};
    int code = 0;
    if (entry <= 26)
        code = 64 + entry;
    else if (entry <= 36)
        code = 21 + entry;
    else if (entry <= 62)
        code = 28 + entry;
    else
        code = entry - 15;
    const QString prefix = entry <= CtrlShiftOffset ? EditorTexts::ctrlPrefix()
                                                    : EditorTexts::ctrlShiftPrefix();
    return prefix + QLatin1Char(char(code));
}

int shortCutKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeVirtualKey,
                quint32 nativeScanCode, NativeKeyCodes codes)
{
    if (modifiers.testFlag(Qt::KeypadModifier))
        return 0;
    if (isLetter(qtKey) || isDigit(qtKey))
        return qtKey;
    switch (codes) {
    case NativeKeyCodes::WindowsVirtualKeys:
        if (isLetter(int(nativeVirtualKey)) || isDigit(int(nativeVirtualKey)))
            return int(nativeVirtualKey);
        break;
    case NativeKeyCodes::XkbKeycodes:
        if (nativeScanCode >= XkbKeycodeOne && nativeScanCode < XkbKeycodeZero)
            return int('1' + (nativeScanCode - XkbKeycodeOne));
        if (nativeScanCode == XkbKeycodeZero)
            return '0';
        break;
    case NativeKeyCodes::None:
        break;
    }
    return 0;
}
