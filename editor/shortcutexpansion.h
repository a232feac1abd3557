// SPDX-License-Identifier: MIT
#ifndef TARVIK_SHORTCUTEXPANSION_H
#define TARVIK_SHORTCUTEXPANSION_H

#include <QtGlobal>

class QKeyEvent;
class QWidget;
class ShortCutTable;

// Types the shortcut texts into the editor windows. One object serves all of
// them, so they share the flag PlainKeyDown.
//
// A shortcut makes the editor read-only from its expansion until the next
// key-up, so the auto-repeated key-downs of a held key paste nothing and one
// press inserts the text once. The table is read at every key press.
//
// X11 repeats a held key as a key-up and a key-down with one time stamp.
// Qt marks them as auto-repeated only when it sees both at once, which it
// does not on a busy machine; a key-down at the very time of the key-up
// before it is taken for a repeat all the same.
class ShortCutExpansion
{
public:
    explicit ShortCutExpansion(const ShortCutTable &table);

    // Call on every key-down of the editor's text, before the editor
    // handles it. True: the key typed its shortcut text (or, auto-repeated,
    // nothing) and the editor must not handle it, so that the combination's
    // own meaning (Ctrl+A selects all, Ctrl+V pastes) does not follow.
    // The text control is a QPlainTextEdit or a QLineEdit.
    bool Memo1KeyDown(QWidget *memo, const QKeyEvent &event);
    // Call on every key-up of the editor's text.
    void Memo1KeyUp(QWidget *memo, const QKeyEvent &event);

private:
    bool isRepeat(const QKeyEvent &event) const;

    const ShortCutTable &m_table;
    // The key and the time stamp (ms, 0: none) of the last real key-up.
    int m_lastKeyUp = 0;
    quint64 m_lastKeyUpTime = 0;
    // True when the last key-down in an editor was not a Ctrl or Ctrl+Shift
    // combination.
    bool PlainKeyDown = false;
};

#endif
