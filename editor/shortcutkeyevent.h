// SPDX-License-Identifier: MIT
#ifndef TARVIK_SHORTCUTKEYEVENT_H
#define TARVIK_SHORTCUTKEYEVENT_H

#include "shortcutkeys.h"

#include <QtGlobal>

class QKeyEvent;

// The shortcut keys as the window system's key events deliver them.

// The kind of native codes of the running window system.
NativeKeyCodes platformNativeKeyCodes();

// The letter or digit key of a key event, as shortCutKey() of its codes on
// the running window system.
int shortCutKey(const QKeyEvent &event);

// The shift state of a key-down as the calculator keys need it: the held
// Shift, Ctrl, Alt and Meta keys, including the key just pressed when it is
// one of them (window systems differ in whether they count it).
Qt::KeyboardModifiers keyDownShiftState(const QKeyEvent &event);

#endif
