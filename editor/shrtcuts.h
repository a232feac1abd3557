// SPDX-License-Identifier: MIT
#ifndef TARVIK_SHRTCUTS_H
#define TARVIK_SHRTCUTS_H

#include "shortcutexpansion.h"
#include "shortcuttable.h"

#include <QDialog>
#include <QString>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QPushButton;
class QStyleOptionViewItem;
class UserDialogs;

// The shortcut dialog "Shortcut Keys": the user presses a combination, types
// its text in the calculator font and adds or removes it, while a list shows
// every defined shortcut. The dialog holds the shortcut table for the whole
// run; creating it loads the table from the shortcut file and every close
// (Done, Esc, the window's close button) writes it back. Modeless.
class TShortCuts : public QDialog
{
    Q_OBJECT

public:
    // programDir ends in a separator; it holds the shortcut file.
    TShortCuts(const QString &programDir, UserDialogs &dialogs, QWidget *parent = nullptr);

    // Shows the dialog as a modeless window and brings it to the front; on
    // a dialog already showing, only brings it to the front.
    void showModeless();

    // The table the editor windows read at every key press.
    const ShortCutTable &table() const;
    // The expansion every editor window passes its key events to.
    ShortCutExpansion &expansion();
    // The text box, where the character palette types while the dialog shows.
    QLineEdit *shortCutText() const;

    // Every way of closing ends here.
    void done(int result) override;

signals:
    void shown();  // the dialog became visible
    void closed(); // the dialog closed and the table is written

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class ShortCutItemDelegate;

    void createControls();
    void FormCreate();
    void FormShow();
    void FormClose();
    bool FormKeyDown(const QKeyEvent &event);
    void FormKeyUp(const QKeyEvent &event);
    void ShortCutTextChange();
    void AddButtonClick();
    void RemoveButtonClick();
    void DoneButtonClick();
    void ShortCutsListBoxClick();
    void ShortCutsListBoxDrawItem(QPainter *painter, const QStyleOptionViewItem &option, int line) const;
    // The size of a list line: tall enough for both fonts, wide enough for
    // the longest text, in pixels.
    QSize listLineSize() const;
    void RefreshShortCutList();

    const QString m_programDir;
    bool m_refusalShown = false; // a refused shortcut file was told of
    UserDialogs &m_dialogs;
    ShortCutTable m_table;
    ShortCutExpansion m_expansion{m_table};

    // The letter or digit ('A'-'Z', '0'-'9') of the combination last
    // chosen, 0 for none, and its entry number, 0 for none.
    quint8 CurrentKey = 0;
    quint8 CurrentIndex = 0;
    // True when the last key-down in the dialog was not a Ctrl or Ctrl+Shift
    // combination.
    bool PlainKeyDown = false;

    QLabel *Label1 = nullptr;
    QLabel *KeyNameLabel = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QListWidget *ShortCutsListBox = nullptr;
    QLineEdit *ShortCutText = nullptr;
    QPushButton *AddButton = nullptr;
    QPushButton *RemoveButton = nullptr;
    QPushButton *DoneButton = nullptr;
};

#endif
