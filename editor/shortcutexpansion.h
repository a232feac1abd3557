#ifndef TARVIK_SHORTCUTEXPANSION_H
#define TARVIK_SHORTCUTEXPANSION_H

class QKeyEvent;
class QPlainTextEdit;
class ShortCutTable;

// Types the shortcut texts into the editor windows. One object serves all of
// them, so they share the flag PlainKeyDown.
//
// A shortcut makes the editor read-only from its expansion until the next
// key-up, so the auto-repeated key-downs of a held key paste nothing and one
// press inserts the text once. The table is read at every key press.
class ShortCutExpansion
{
public:
    explicit ShortCutExpansion(const ShortCutTable &table);

    // Call on every key-down of the editor's text, before the editor
    // handles it. True: the key typed its shortcut text (or, auto-repeated,
    // nothing) and the editor must not handle it, so that the combination's
    // own meaning (Ctrl+A selects all, Ctrl+V pastes) does not follow.
    bool Memo1KeyDown(QPlainTextEdit *memo, const QKeyEvent &event);
    // Call on every key-up of the editor's text.
    void Memo1KeyUp(QPlainTextEdit *memo, const QKeyEvent &event);

private:
    const ShortCutTable &m_table;
    // True when the last key-down in an editor was not a Ctrl or Ctrl+Shift
    // combination.
    bool PlainKeyDown = false;
};

#endif
