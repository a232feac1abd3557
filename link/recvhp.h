#ifndef TARVIK_RECVHP_H
#define TARVIK_RECVHP_H

#include "linkdialog.h"
#include "queuedstep.h"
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
class TReceiveFromHP : public LinkDialog, private XModemLine, private TransferReport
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
    void showProgress(quint32 blocks, qint64 bytes);
    void holdPaint(bool held);

    void writeBytes(const QByteArray &bytes) override;
    int readBytes(char *buffer, int maxBytes) override;
    void progress(quint32 blocks, qint64 bytes) override;
    void transferStarted() override {}
    void transferEnded(const TransferOutcome &outcome) override;

    SerialLine &m_port;
    UserDialogs &m_dialogs;
    XModemReceiver m_receiver{*this, *this};
    QueuedStep m_step{this, [this] { runStep(); }};
    QMetaObject::Connection m_bytesConnection;
    QMetaObject::Connection m_lostConnection;
};

#endif
