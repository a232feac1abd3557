// SPDX-License-Identifier: MIT
#include "shortcutkeyevent.h"

#include <QGuiApplication>
#include <QKeyEvent>

NativeKeyCodes platformNativeKeyCodes()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("windows"))
        return NativeKeyCodes::WindowsVirtualKeys;
    if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))
        return NativeKeyCodes::XkbKeycodes;
    return NativeKeyCodes::None;
}

int shortCutKey(const QKeyEvent &event)
{
    return shortCutKey(event.key(), event.modifiers(), event.nativeVirtualKey(), event.nativeScanCode(),
                       platformNativeKeyCodes());
}

Qt::KeyboardModifiers keyDownShiftState(const QKeyEvent &event)
{
    Qt::KeyboardModifiers state = event.modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier
           | Qt::GroupSwitchModifier);
    switch (event.key()) {
    case Qt::Key_Shift:
        state |= Qt::ShiftModifier;
        break;
    case Qt::Key_Control:
        state |= Qt::ControlModifier;
        break;
    case Qt::Key_Alt:
        state |= Qt::AltModifier;
        break;
    case Qt::Key_Meta:
        state |= Qt::MetaModifier;
        break;
    default:
        break;
    }
    return state;
}
