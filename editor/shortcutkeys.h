// SPDX-License-Identifier: MIT
#ifndef TARVIK_SHORTCUTKEYS_H
#define TARVIK_SHORTCUTKEYS_H

#include <QString>
#include <QtGlobal>

// The 72 shortcut keys: Ctrl or Ctrl+Shift with a letter A-Z or a digit 0-9
// of the main keyboard row. Entries are numbered 1-72: Ctrl letters, Ctrl
// digits, Ctrl+Shift letters, Ctrl+Shift digits.
inline constexpr int ShortCutCount = 72;

// Whether a shift state is exactly Ctrl or exactly Ctrl+Shift, the only
// states in which a letter or digit is a shortcut key. The keypad flag is
// not a shift key and does not count here.
bool isShortCutShiftState(Qt::KeyboardModifiers state);

// The entry number (1-72) of a key with a shift state, or 0 for an ordinary
// key. The key is a Qt key code: Qt::Key_A-Z and Qt::Key_0-9, which are the
// codes 'A'-'Z' and '0'-'9'. Keys flagged as keypad keys are ordinary.
int ShortCutIndex(int key, Qt::KeyboardModifiers state);

// The key name of an entry as the shortcut dialog shows it: "Ctrl-A" for
// entries 1-36, "Ctl-Shft-A" for entries 37-72; empty outside 1-72.
QString shortCutKeyName(int entry);

// How the window system's key events name the physical key, beside Qt's key
// code. Needed for the digits: with Shift held Qt reports the shifted
// character ('!' for the key 1 on a US keyboard).
enum class NativeKeyCodes {
    None,               // nothing usable (tests, offscreen)
    WindowsVirtualKeys, // nativeVirtualKey(): 'A'-'Z', '0'-'9' whatever the shift state
    XkbKeycodes,        // nativeScanCode(): X11 and Wayland keycodes, 10-19 for the digit row 1-9, 0
};

// The letter or digit key that was pressed, as 'A'-'Z' or '0'-'9' (also Qt's
// key codes), or 0 for any other key, keypad digits included.
int shortCutKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeVirtualKey,
                quint32 nativeScanCode, NativeKeyCodes codes);

#endif
