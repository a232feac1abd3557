// SPDX-License-Identifier: MIT
#ifndef TARVIK_KERMITRECEIVE_H
#define TARVIK_KERMITRECEIVE_H

#include "kermitsession.h"
#include "linkdialog.h"
#include "queuedstep.h"

#include <QList>
#include <QMetaObject>

class QLabel;
class QPushButton;
class QTimer;
class SerialLine;
class StatusText;
class UserDialogs;

// The receive dialog for Kermit: listens as a Kermit receiver from the
// moment the line opens, while the user runs SEND on the calculator, and
// keeps every whole file of the session. The progress (packets and bytes)
// is painted on the tick and at the end only.
class TKermitReceiveFromHP : public LinkDialog, private XModemLine, private KermitReport
{
    Q_OBJECT
public:
    TKermitReceiveFromHP(SerialLine &port, UserDialogs &dialogs, QWidget *parent = nullptr);

    void setBlockCheck(int check);
    const KermitSession &session() const { return m_session; }
    // The files that arrived whole during the last showing, in order; also
    // those before a failure.
    QList<KermitFile> takeReceived();

    QPushButton *AbortButton = nullptr;
    QPushButton *CloseButton = nullptr;
    QLabel *Label1 = nullptr;
    StatusText *StatusLabel = nullptr;
    QLabel *FilesLabel = nullptr;
    QTimer *TickTimer = nullptr;

public slots:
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
    void fileReceived(const KermitFile &file) override;

    SerialLine &m_port;
    UserDialogs &m_dialogs;
    KermitSession m_session{*this, *this};
    QList<KermitFile> m_files;
    QueuedStep m_step{this, [this] { runSteps(); }};
    QMetaObject::Connection m_bytesConnection;
    QMetaObject::Connection m_lostConnection;
};

#endif
