// SPDX-License-Identifier: MIT
#ifndef TARVIK_CHARSET_H
#define TARVIK_CHARSET_H

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QKeyEvent;
class QTableWidget;
class TShortCuts;
class UserDialogs;

// Whether a window stays above all other windows or is stacked normally.
enum class PaletteStyle { Normal, StayOnTop };

// The character palette "HP48 Character Set": all 256 calculator codes in a
// 16 x 16 grid drawn in the calculator font; code 16 * row + column in each
// cell. A click types the character into the shortcut dialog's text box while
// that dialog is visible, otherwise into the active editor window, through
// the clipboard. The frame's Show Characters command shows and hides it; its
// check mark follows what the user sees, also when the window manager hides
// the palette (showing the desktop) or the user closes it from its caption.
class TShowChars : public QWidget
{
    Q_OBJECT
public:
    // activeEditorText gives the active editor window's text control, or
    // null when the frame has no editor window. bringFrameToFront shows,
    // raises and activates the frame, so that the keyboard goes back to the
    // active editor window.
    TShowChars(UserDialogs &dialogs, std::function<QWidget *()> activeEditorText, TShortCuts &shortCuts,
               std::function<void()> bringFrameToFront, QWidget *parent = nullptr);

    // The frame's Show Characters command: hides a shown palette, or shows a
    // hidden one on top of the other windows when charsOnTop is set. The
    // command's check mark follows.
    void ShowCharacters1Click(QAction *ShowCharacters1, bool charsOnTop);

    // The palette's key: moves the keyboard to the palette, shown first if
    // it is hidden, and from the palette back to the window it came from.
    // There the arrows choose a cell, and Return or Space types its
    // character as a click does.
    void moveKeyboard(QAction *ShowCharacters1, bool charsOnTop);

    PaletteStyle formStyle() const;
    void setFormStyle(PaletteStyle style);

    // Every showing cuts the tie to the frame first; the first fills the cells.
    void setVisible(bool visible) override;

    QTableWidget *StringGrid1 = nullptr;
    // Where the mouse was last pressed in the grid, in the grid's viewport
    // coordinates; the click inserts the character of the cell there.
    QPoint LastMouseDown;
    // The style to go back to when the shortcut dialog closes.
    PaletteStyle SavedPaletteStyle = PaletteStyle::StayOnTop;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void FormCreate();
    void fillCells();
    void StringGrid1MouseDown(const QPoint &point);
    void StringGrid1DblClick();
    void insertCharacter(int row, int column);
    bool gridKeyPress(const QKeyEvent &event);
    void giveKeyboardBack();
    void checkFont();
    void shortCutsShown();
    void shortCutsClosed();
    // The check mark from whether the palette is on the screen.
    void markFromScreen();

    UserDialogs &m_dialogs;
    std::function<QWidget *()> m_activeEditorText;
    TShortCuts &m_shortCuts;
    std::function<void()> m_bringFrameToFront;
    // The Show Characters command, known from its first use.
    QPointer<QAction> m_command;
    // The window the palette's key took the keyboard from.
    QPointer<QWidget> m_keyboardCameFrom;
};

#endif
