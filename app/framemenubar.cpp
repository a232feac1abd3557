// SPDX-License-Identifier: MIT
#include "framemenubar.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionMenuItem>

FrameMenuBar::FrameMenuBar(QWidget *parent) : QMenuBar(parent)
{
}

void FrameMenuBar::keyPressEvent(QKeyEvent *event)
{
    QMenuBar::keyPressEvent(event);
    QAction *active = activeAction();
    if (active && !active->menu() && !QApplication::activePopupWidget()) {
        // Highlighted from the keyboard with no menu open: stay in menu mode.
        if (QWidget *focus = QApplication::focusWidget(); focus != this) {
            if (!m_returnFocus)
                m_returnFocus = focus;
            setFocus(Qt::MenuBarFocusReason);
        }
    } else if (!active && !QApplication::activePopupWidget()) {
        giveKeyboardBack();
    }
}

void FrameMenuBar::focusOutEvent(QFocusEvent *event)
{
    QMenuBar::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || QApplication::activePopupWidget())
        return;
    // The keyboard went elsewhere (a click, another window): the highlight
    // of an item without a menu ends with it.
    if (QAction *active = activeAction(); active && !active->menu())
        setActiveAction(nullptr);
    m_returnFocus = nullptr;
}

void FrameMenuBar::paintEvent(QPaintEvent *event)
{
    QMenuBar::paintEvent(event);
    // In keyboard menu mode (Alt, then the arrows) the bar has the keyboard
    // and an item is highlighted with no menu open; a pointer over an item
    // highlights nothing of this.
    QAction *active = activeAction();
    if (!active || !hasFocus() || QApplication::activePopupWidget())
        return;
    QStyleOptionMenuItem option;
    initStyleOption(&option, active);
    option.rect = actionGeometry(active);
    option.state |= QStyle::State_Selected | QStyle::State_Sunken;
    QPainter painter(this);
    style()->drawControl(QStyle::CE_MenuBarItem, &option, &painter, this);
}

void FrameMenuBar::giveKeyboardBack()
{
    QPointer<QWidget> target = m_returnFocus;
    m_returnFocus = nullptr;
    if (target && (hasFocus() || !QApplication::focusWidget()))
        target->setFocus(Qt::MenuBarFocusReason);
}
