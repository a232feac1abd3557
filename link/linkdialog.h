#ifndef TARVIK_LINKDIALOG_H
#define TARVIK_LINKDIALOG_H

#include <QDialog>

class QLabel;
class QPushButton;
class QRect;
class StatusText;

// What the dialogs on the serial line share: the line is theirs while they
// are up. The program's own show and hide (not the window system's minimise
// and restore) run FormActivate and FormDeactivate once each, and a dialog
// may keep its Close button's say over closing: reject() is refused while
// that button is disabled, so neither Esc nor the title bar ends a transfer.
class LinkDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LinkDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    void reject() override;

protected:
    // The dialog's opening and closing: they open and close the port.
    virtual void FormActivate() = 0;
    virtual void FormDeactivate() = 0;
    // True from the opening to the closing.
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
    bool m_active = false;
    QPushButton *m_close = nullptr;
};

#endif
