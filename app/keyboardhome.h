// SPDX-License-Identifier: MIT
#ifndef TARVIK_KEYBOARDHOME_H
#define TARVIK_KEYBOARDHOME_H

#include <QObject>
#include <QPointer>

#include <functional>

// Gives the keyboard back when one of the program's dialogs closes. The
// window manager hands the focus to whichever window it likes next, often
// the character palette, where typed keys and F2 go nowhere. The dialog a
// box was asked from takes it back; otherwise a dialog that is still open (the settings dialog under the shortcut dialog, or the
// shortcut dialog left open after the settings dialog) takes it; otherwise
// returnToFrame raises the frame and focuses its active editor.
class KeyboardHome : public QObject
{
    Q_OBJECT
public:
    explicit KeyboardHome(std::function<void()> returnToFrame, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void giveBack();

    std::function<void()> m_returnToFrame;
    bool m_pending = false;
    // The window of the closed dialog's parent.
    QPointer<QWidget> m_owner;
};

#endif
