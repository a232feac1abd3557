// SPDX-License-Identifier: MIT
#include "receiveview.h"

#include "linktexts.h"

void ReceiveView::shown()
{
    m_controls.setStatus(QString());
    m_controls.setProgress(LinkTexts::receivedSoFar(0, 0));
    m_controls.setCloseDefault(false);
    m_controls.setCloseEnabled(true);
    m_controls.setAbortEnabled(false);
}

void ReceiveView::listening()
{
    m_controls.setStatus(LinkTexts::waitingForSender());
    m_controls.setAbortEnabled(true);
    m_controls.setTimerEnabled(true);
}

void ReceiveView::progress(quint32 blocks, qint64 bytes)
{
    // Once blocks come in, only Abort ends the transfer.
    if (blocks == 1)
        m_controls.setCloseEnabled(false);
    m_controls.setStatus(LinkTexts::receivingBlock(blocks + 1));
    m_controls.setProgress(LinkTexts::receivedSoFar(blocks, bytes));
}

void ReceiveView::transferEnded(const TransferOutcome &outcome)
{
    const XModemReceiveState state = m_receiver.state();
    m_controls.setAbortEnabled(false);
    m_controls.setCloseEnabled(true);
    QString status = LinkTexts::aborted();
    QString warning;
    switch (state) {
    case XModemReceiveState::Received:
        status = LinkTexts::success(outcome.charactersPerSecond);
        m_controls.setCloseDefault(true);
        break;
    case XModemReceiveState::Aborted:
    case XModemReceiveState::SenderCancelled:
        break;
    case XModemReceiveState::TimedOut:
        status = QString();
        warning = failureText(state);
        break;
    case XModemReceiveState::LineLost:
        status = LinkTexts::lineLostStatus();
        warning = failureText(state);
        break;
    case XModemReceiveState::Incomplete:
        status = LinkTexts::incompleteStatus();
        warning = failureText(state);
        break;
    default:
        warning = failureText(state);
        break;
    }
    m_controls.setStatus(status);
    m_controls.setTimerEnabled(false);
    if (state == XModemReceiveState::Received) {
        for (int i = 0; i < 3; ++i)
            m_controls.beep(BeepKind::Plain);
    } else if (!warning.isEmpty()) {
        if (state == XModemReceiveState::TimedOut)
            m_controls.beep(BeepKind::Exclamation);
        m_controls.showWarning(warning);
    }
}

QString ReceiveView::failureText(XModemReceiveState state)
{
    switch (state) {
    case XModemReceiveState::TimedOut:
        return LinkTexts::senderTimedOut();
    case XModemReceiveState::OutOfSequence:
        return LinkTexts::blockOutOfSequence();
    case XModemReceiveState::TooManyErrors:
        return LinkTexts::tooManyBadBlocks();
    case XModemReceiveState::TooLarge:
        return LinkTexts::tooLarge();
    case XModemReceiveState::Incomplete:
        return LinkTexts::incomplete();
    case XModemReceiveState::LineLost:
        return LinkTexts::lineLost();
    default:
        return LinkTexts::aborted();
    }
}
