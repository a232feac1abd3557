// SPDX-License-Identifier: MIT
#ifndef TARVIK_SENDVIEW_H
#define TARVIK_SENDVIEW_H

#include "userdialogs.h"
#include "xmodem.h"

#include <QString>

// The send dialog's controls as the sender's reports move them.
class SendControls
{
public:
    virtual ~SendControls() = default;
    virtual void setStatus(const QString &text) = 0;
    virtual void setSendEnabled(bool enabled) = 0;
    virtual void setAbortEnabled(bool enabled) = 0;
    virtual void setCloseEnabled(bool enabled) = 0;
    virtual void setTimerEnabled(bool enabled) = 0;
    virtual void setGaugePosition(quint32 position) = 0;
    // A modal warning box; returns when the user has closed it.
    virtual void showWarning(const QString &text) = 0;
    // A warning box the transfer waits for: shown once the sender's call has
    // returned; when the user has closed it the sender is told
    // (XModemSender::badResponseSeen).
    virtual void showWarningThenResume(const QString &text) = 0;
    virtual void beep(BeepKind kind) = 0;
};

// Turns what the XModem sender reports into the send dialog's texts,
// buttons, boxes and beeps, in the order the user has always seen them.
class SendView : public XModemReport
{
public:
    explicit SendView(SendControls &controls) : m_controls(controls) {}

    // The line is open and an image is ready: Send is on, also after a line
    // lost in an earlier showing.
    void lineOpened();

    void transferStarted() override;
    void activity(XModemActivity activity) override;
    void progress(quint32 blocks, qint64 bytes) override;
    void badResponse() override;
    void transferEnded(const TransferOutcome &outcome) override;

    // The line went away while no transfer ran: Send stays off until the
    // line is opened again. The result of a transfer that succeeded stays
    // on show: a far end that hangs up once it has everything is no news.
    void lineLostWhileIdle();

    // How a send ended, in one line: the box's text where the dialog shows
    // one, else its status (the command line's last word).
    static QString endingText(const TransferOutcome &outcome);

private:
    void showEnded();

    SendControls &m_controls;
    bool m_lineLost = false;
    bool m_succeeded = false; // the last transfer of this showing succeeded
};

#endif
