// SPDX-License-Identifier: MIT
#include "framekeys.h"

#include <QKeyEvent>

FrameKeys::FrameKeys(QList<QKeySequence> keys, QObject *parent)
    : QObject(parent), m_keys(std::move(keys))
{
}

bool FrameKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        // Filtered without being accepted: the shortcut map takes the key.
        if (m_keys.contains(pressed))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
