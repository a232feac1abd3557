// SPDX-License-Identifier: MIT
#ifndef TARVIK_LINKDIALOG_H
#define TARVIK_LINKDIALOG_H

#include <QDialog>

class QLabel;
class QPushButton;
class QRect;
class SerialLine;
class StatusText;
class UserDialogs;

// What the dialogs on the serial line share: the line is theirs while they
// are up. The program's own show and hide (not the window system's minimise
// and restore) open and close the port, once each. A port that does not
// open is told in its box and the dialog goes again at once; only an open
// port runs FormActivate, and FormDeactivate before the port closes. A
// dialog may keep its Close button's say over closing: reject() is refused
// while that button is disabled, so neither Esc nor the title bar ends a
// transfer.
class LinkDialog : public QDialog
{
    Q_OBJECT
public:
    LinkDialog(SerialLine &port, UserDialogs &dialogs, QWidget *parent = nullptr,
               Qt::WindowFlags flags = {});

    void reject() override;

protected:
    // At every showing, before the port opens: what an earlier showing left
    // is cleared here, also when the port fails to open now.
    virtual void FormShow() {}
    // The port has opened, and is about to close.
    virtual void FormActivate() = 0;
    virtual void FormDeactivate() = 0;
    // True from the opening of the port until FormDeactivate.
    bool isActive() const { return m_active; }
    // Closing is refused while close is disabled.
    void closeOnlyBy(QPushButton *close) { m_close = close; }

    // The "Status: " caption and the status text beside it, along the top of
    // a dialog `clientWidth` pixels wide.
    void makeStatusLine(int clientWidth, QLabel *&caption, StatusText *&status);
    // The place of a button in the row along the bottom; Enter goes to none
    // of them.
    static QRect buttonPlace(int left);

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    SerialLine &m_port;
    UserDialogs &m_dialogs;
    bool m_shown = false;
    bool m_active = false;
    QPushButton *m_close = nullptr;
};

#endif
