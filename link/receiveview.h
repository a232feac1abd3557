// SPDX-License-Identifier: MIT
#ifndef TARVIK_RECEIVEVIEW_H
#define TARVIK_RECEIVEVIEW_H

#include "transferreport.h"
#include "userdialogs.h"
#include "xmodemreceiver.h"

#include <QString>

// The receive dialog's controls as the receiver's reports move them.
class ReceiveControls
{
public:
    virtual ~ReceiveControls() = default;
    virtual void setStatus(const QString &text) = 0;
    // The count of blocks and bytes under the status.
    virtual void setProgress(const QString &text) = 0;
    virtual void setAbortEnabled(bool enabled) = 0;
    virtual void setCloseEnabled(bool enabled) = 0;
    // Close as the default button with the focus, for Enter after a success.
    virtual void setCloseDefault(bool isDefault) = 0;
    virtual void setTimerEnabled(bool enabled) = 0;
    // A modal warning box; returns when the user has closed it.
    virtual void showWarning(const QString &text) = 0;
    virtual void beep(BeepKind kind) = 0;
};

// Turns what the XModem receiver reports into the receive dialog's texts,
// buttons, boxes and beeps. It reads the end state of `receiver`, which
// reports to it.
class ReceiveView : public TransferReport
{
public:
    ReceiveView(ReceiveControls &controls, const XModemReceiver &receiver)
        : m_controls(controls), m_receiver(receiver)
    {
    }

    // The dialog is shown: nothing of an earlier showing counts, also when
    // the port fails to open now.
    void shown();
    // The line is open and the receiver listens: until the first block
    // comes, Close simply gives up listening.
    void listening();

    void transferStarted() override {}
    void progress(quint32 blocks, qint64 bytes) override;
    void transferEnded(const TransferOutcome &outcome) override;

    // What a transfer that ended in `state` says went wrong, as the warning
    // box and the command line word it; "Aborted" for a cancel by either
    // side and for a state that is no failure.
    static QString failureText(XModemReceiveState state);

private:
    ReceiveControls &m_controls;
    const XModemReceiver &m_receiver;
};

#endif
