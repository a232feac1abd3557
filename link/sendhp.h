// SPDX-License-Identifier: MIT
#ifndef TARVIK_SENDHP_H
#define TARVIK_SENDHP_H

#include "linkdialog.h"
#include "queuedstep.h"
#include "sendview.h"
#include "xmodem.h"

#include <QMetaObject>
#include <QString>

class Gauge;
class SerialLine;
class StatusText;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class UserDialogs;

// The send dialog: opens the line while it is up, builds the image from the
// transfer file and runs the XModem sender. Steps run when bytes arrive and
// at every tick, one after the other while they get somewhere, so the
// dialog sleeps while it waits for the calculator. During a transfer the
// status text and the gauge are painted on the tick and at the end only;
// their values are current at every moment.
class TSendToHP : public LinkDialog, private XModemLine, private SendControls
{
    Q_OBJECT
public:
    // transferFolder ends in a separator; the transfer file lives there.
    TSendToHP(SerialLine &port, UserDialogs &dialogs, const QString &transferFolder,
              QWidget *parent = nullptr);

    const QString &transferFolder() const { return m_transferFolder; }
    const XModemSender &xmodem() const { return m_sender; }

    QPushButton *CloseButton = nullptr;
    QTimer *BaudRateTimer = nullptr;
    QPushButton *SendButton = nullptr;
    QPushButton *AbortButton = nullptr;
    QLabel *Label1 = nullptr;
    StatusText *StatusLabel = nullptr;
    QFrame *Panel1 = nullptr;
    Gauge *Gauge1 = nullptr;

public slots:
    void SendButtonClick();
    void AbortButtonClick();
    void CloseButtonClick();
    void TimerProc();
    // One step of the transfer: the next answer taken from the line and what
    // it leads to. True when a byte was taken, so that the next step should
    // follow at once; false when the sender waits for a byte, a tick or the
    // user.
    bool IdleProc();

private:
    void FormShow() override;
    void FormActivate() override;
    void FormDeactivate() override;
    void runSteps();
    void presentProgress();
    void showBadResponseBox();

    void writeBytes(const QByteArray &bytes) override;
    int readBytes(char *buffer, int maxBytes) override;
    void setStatus(const QString &text) override;
    void setSendEnabled(bool enabled) override;
    void setAbortEnabled(bool enabled) override;
    void setCloseEnabled(bool enabled) override;
    void setTimerEnabled(bool enabled) override;
    void setGaugePosition(quint32 position) override;
    void showWarning(const QString &text) override;
    void showWarningThenResume(const QString &text) override;
    void beep(BeepKind kind) override;

    SerialLine &m_port;
    UserDialogs &m_dialogs;
    QString m_transferFolder;
    SendView m_view{*this};
    XModemSender m_sender{*this, m_view};
    QueuedStep m_step{this, [this] { runSteps(); }};
    QueuedStep m_boxStep{this, [this] { showBadResponseBox(); }};
    QString m_pendingWarning;
    bool m_wrote = false;
    QMetaObject::Connection m_bytesConnection;
    QMetaObject::Connection m_lostConnection;
};

// The command "Send to HP": writes the editor's text (calculator bytes, CR
// LF line ends) to the transfer file, shows the dialog modally and deletes
// the file afterwards. A file that cannot be written ends the command with
// the error box, and the dialog is not shown.
void SendToHP48(TSendToHP &dialog, const QByteArray &editorText, UserDialogs &dialogs);

#endif
