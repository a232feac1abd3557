// SPDX-License-Identifier: MIT
#ifndef TARVIK_KERMITSEND_H
#define TARVIK_KERMITSEND_H

#include "kermitsendfile.h"
#include "kermitsession.h"
#include "linkdialog.h"
#include "queuedstep.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class SerialLine;
class StatusText;
class UserDialogs;

// The send dialog for Kermit: the name the object gets on the calculator,
// whether it goes as source text or as a string, and the Kermit sender on
// the line. The progress (packets and bytes) is painted on the tick and at
// the end only; the end says "Success - N cps" or what went wrong.
class TKermitSendToHP : public LinkDialog, private XModemLine, private KermitReport
{
    Q_OBJECT
public:
    TKermitSendToHP(SerialLine &port, UserDialogs &dialogs, QWidget *parent = nullptr);

    // What the next showing sends: the editor's text (calculator bytes) and
    // the window's file name, empty for a new window.
    void prepare(const QByteArray &text, const QString &fileName);
    void setBlockCheck(int check);
    const KermitSession &session() const { return m_session; }

    QLabel *NameLabel = nullptr;
    QLineEdit *NameEdit = nullptr;
    QGroupBox *FormGroup = nullptr;
    QRadioButton *SourceTextRadio = nullptr;
    QRadioButton *StringRadio = nullptr;
    QPushButton *SendButton = nullptr;
    QPushButton *AbortButton = nullptr;
    QPushButton *CloseButton = nullptr;
    QLabel *Label1 = nullptr;
    StatusText *StatusLabel = nullptr;
    QTimer *TickTimer = nullptr;

public slots:
    void SendButtonClick();
    void AbortButtonClick();
    void TimerProc();

private:
    void FormShow() override;
    void FormActivate() override;
    void FormDeactivate() override;
    void runSteps();
    void setRunning(bool running);

    void writeBytes(const QByteArray &bytes) override;
    int readBytes(char *buffer, int maxBytes) override;
    void transferStarted() override {}
    void progress(quint32 packets, qint64 bytes) override;
    void transferEnded(const TransferOutcome &outcome) override;
    void fileStarted(const QByteArray &) override {}
    void fileReceived(const KermitFile &) override {}

    SerialLine &m_port;
    UserDialogs &m_dialogs;
    QByteArray m_text;
    KermitSession m_session{*this, *this};
    QueuedStep m_step{this, [this] { runSteps(); }};
    QMetaObject::Connection m_bytesConnection;
    QMetaObject::Connection m_lostConnection;
};

#endif
