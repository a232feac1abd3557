// SPDX-License-Identifier: MIT
#ifndef TARVIK_FINDBAR_H
#define TARVIK_FINDBAR_H

#include "textsearch.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class CalcTextEdit;
class QPushButton;

// A one-line text box for calculator text, in the calculator font: what is
// typed or pasted into it becomes calculator characters ('?' for one the
// calculator lacks), as in the editor.
class CalcLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CalcLineEdit(QWidget *parent = nullptr);
};

// The bar below an editor's text for Find, Replace and Go to Line. It stays
// open while the user goes on editing; Esc closes it and gives the keyboard
// back to the text.
class FindBar : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { Find, Replace, GoToLine };

    // status shows a line of text in the frame's status line.
    FindBar(CalcTextEdit *editor, std::function<void(const QString &)> status, QWidget *parent = nullptr);

    CalcLineEdit *FindText = nullptr;
    CalcLineEdit *ReplaceText = nullptr;
    QLineEdit *LineNumber = nullptr;
    QCheckBox *MatchCase = nullptr;
    QCheckBox *WholeWord = nullptr;

    // Shows the bar in a mode, with the keyboard in its first box. The find
    // box starts with the editor's selection when it lies on one line.
    void open(Mode mode);
    void close();

    // Selects the next match after the caret, wrapping at the end; false
    // when there is none. Opens the bar when it has no text to look for.
    bool FindNextClick();
    // Replaces the selection when it is a match, then selects the next one.
    void ReplaceClick();
    // Replaces every match as one step that Undo takes back. Like a key, a
    // replacement that would take the text past the most a file holds
    // changes nothing. Returns the number of matches replaced.
    int ReplaceAllClick();
    // Puts the caret at the start of a line (from 1); false for one that
    // the text does not have.
    bool goToLine(int line);

    SearchOptions options() const;

signals:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Esc on any control of the bar (a button just pressed) closes it.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void goClick();

    CalcTextEdit *m_editor;
    std::function<void(const QString &)> m_status;
    QWidget *m_findRow = nullptr;
    QWidget *m_replaceRow = nullptr;
    QWidget *m_lineRow = nullptr;
};

#endif
