// SPDX-License-Identifier: MIT
#ifndef TARVIK_RECVHP_H
#define TARVIK_RECVHP_H

#include "linkdialog.h"
#include "queuedstep.h"
#include "receiveview.h"
#include "xmodemreceiver.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>

class QLabel;
class QPushButton;
class QTimer;
class SerialLine;
class StatusText;
class UserDialogs;

// The receive dialog: opens the line while it is up and listens at once, so
// that the user opens it and then starts XSEND on the calculator. A step
// runs when bytes arrive and at every tick, so the dialog sleeps while it
// waits for the calculator.
class TReceiveFromHP : public LinkDialog, private XModemLine, private ReceiveControls
{
    Q_OBJECT
public:
    TReceiveFromHP(SerialLine &port, UserDialogs &dialogs, QWidget *parent = nullptr);

    const XModemReceiver &xmodem() const { return m_receiver; }
    // The object of a successful transfer, handed over once.
    QByteArray takeReceived();
    // The length of a tick in milliseconds (150); the protocol's time-outs
    // are counted in ticks.
    void setTickMilliseconds(int milliseconds);

    QLabel *Label1 = nullptr;
    StatusText *StatusLabel = nullptr;
    StatusText *ProgressLabel = nullptr;
    QPushButton *AbortButton = nullptr;
    QPushButton *CloseButton = nullptr;
    QTimer *ReceiveTimer = nullptr;

public slots:
    void AbortButtonClick();
    void CloseButtonClick();
    void TimerProc();

private:
    void FormShow() override;
    void FormActivate() override;
    void FormDeactivate() override;
    void runStep();

    void writeBytes(const QByteArray &bytes) override;
    int readBytes(char *buffer, int maxBytes) override;
    void setStatus(const QString &text) override;
    void setProgress(const QString &text) override;
    void setAbortEnabled(bool enabled) override;
    void setCloseEnabled(bool enabled) override;
    void setCloseDefault(bool isDefault) override;
    void setTimerEnabled(bool enabled) override;
    void showWarning(const QString &text) override;
    void beep(BeepKind kind) override;

    SerialLine &m_port;
    UserDialogs &m_dialogs;
    // The view reads the receiver's end state; the receiver reports to it.
    ReceiveView m_view{*this, m_receiver};
    XModemReceiver m_receiver{*this, m_view};
    QueuedStep m_step{this, [this] { runStep(); }};
    QMetaObject::Connection m_bytesConnection;
    QMetaObject::Connection m_lostConnection;
};

#endif
