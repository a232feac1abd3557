// SPDX-License-Identifier: MIT
#include "keyboardhome.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

KeyboardHome::KeyboardHome(std::function<void()> returnToFrame, QObject *parent)
    : QObject(parent), m_returnToFrame(std::move(returnToFrame))
{
}

bool KeyboardHome::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && !m_pending) {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && dialog->isWindow()) {
            // Once the dialog's own closing has run to its end.
            m_pending = true;
            m_owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
            QTimer::singleShot(0, this, &KeyboardHome::giveBack);
        }
    }
    return QObject::eventFilter(watched, event);
}

void KeyboardHome::giveBack()
{
    m_pending = false;
    // A box asked from a dialog gives the keyboard back to that dialog,
    // even where a modal one stands below it (the shortcut dialog opened
    // from the settings dialog).
    QWidget *open = qobject_cast<QDialog *>(m_owner.data());
    if (!open || !open->isVisible())
        open = QApplication::activeModalWidget();
    if (!open) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(window) && window->isVisible()) {
                open = window;
                break;
            }
        }
    }
    if (open) {
        open->raise();
        open->activateWindow();
    } else {
        m_returnToFrame();
    }
}
