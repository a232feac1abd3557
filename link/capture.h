// SPDX-License-Identifier: MIT
#ifndef TARVIK_CAPTURE_H
#define TARVIK_CAPTURE_H

#include "linkdialog.h"
#include "capturepoll.h"
#include "filedialog.h"

#include <QImage>
#include <QMetaObject>

class Gauge;
class SerialLine;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class UserDialogs;

// The capture dialog: while it is up it holds the serial port open, lets
// the calculator's screen print collect in the receive queue, shows the
// capture what has come at each poll and, once the print is complete,
// reads it out and draws it. Created once and reused; the last picture and the
// state of its Save button stay from one showing to the next.
class TCapturePrinter : public LinkDialog, private TransferReport
{
    Q_OBJECT
public:
    TCapturePrinter(SerialLine &port, UserDialogs &dialogs, QWidget *parent = nullptr);

    // The last picture captured; null before the first.
    QImage picture() const;

    QFrame *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QFrame *Panel2 = nullptr;
    Gauge *Gauge1 = nullptr;
    QPushButton *SaveButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QTimer *Timer1 = nullptr;
    FileDialog PrintSaveDialog;

    // The dialog's showing, then the port opened, and the port about to close.
    void FormShow() override;
    void FormActivate() override;
    void FormDeactivate() override;
    // The poll of the receive queue, every 500 ms while the dialog is up.
    void Timer1Timer();
    void SaveButtonClick();

private:
    void transferStarted() override;
    void progress(quint32 blocks, qint64 bytes) override;
    void transferEnded(const TransferOutcome &outcome) override;

    void DecodeCapture();
    void showGauge(qint64 bytes);
    void hideGauge();
    void lineLost();

    SerialLine &m_port;
    UserDialogs &m_dialogs;
    CapturePoll m_poll{*this};
    int m_shown = 0; // bytes of the receive queue the capture has seen
    ScreenPicture m_picture;
    QMetaObject::Connection m_lineLost;
};

#endif
