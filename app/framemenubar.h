// SPDX-License-Identifier: MIT
#ifndef TARVIK_FRAMEMENUBAR_H
#define TARVIK_FRAMEMENUBAR_H

#include <QMenuBar>
#include <QPointer>

// The frame's menu bar. Moving with Left and Right out of an open menu onto
// an item without a menu of its own ("Setup") leaves QMenuBar highlighting
// that item while the keyboard has gone back to the editor, so that the next
// arrow moves the caret. This bar keeps the keyboard while one of its items
// is highlighted that way, and gives it back to where it came from when the
// highlight ends (Esc, Enter, a click elsewhere). It draws the item
// highlighted from the keyboard, which the style draws only while its menu
// is open.
class FrameMenuBar : public QMenuBar
{
    Q_OBJECT
public:
    explicit FrameMenuBar(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void giveKeyboardBack();

    QPointer<QWidget> m_returnFocus;
};

#endif
