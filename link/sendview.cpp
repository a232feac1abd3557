// SPDX-License-Identifier: MIT
#include "sendview.h"

#include "linktexts.h"

void SendView::lineOpened()
{
    m_lineLost = false;
    m_succeeded = false;
    m_controls.setSendEnabled(true);
}

void SendView::transferStarted()
{
    m_succeeded = false;
    m_controls.setAbortEnabled(true);
    m_controls.setCloseEnabled(false);
    m_controls.setSendEnabled(false);
    m_controls.setTimerEnabled(true);
}

void SendView::activity(XModemActivity activity)
{
    switch (activity) {
    case XModemActivity::WaitingForReceiver:
        m_controls.setStatus(LinkTexts::waitingForReceiver());
        break;
    case XModemActivity::SendingBlock:
        m_controls.setStatus(LinkTexts::sendingBlock());
        break;
    case XModemActivity::SendingEot:
        m_controls.setStatus(LinkTexts::sendingEot());
        break;
    }
}

void SendView::progress(quint32 blocks, qint64)
{
    m_controls.setGaugePosition(blocks);
}

void SendView::badResponse()
{
    // The buttons keep their transfer settings until the abort that follows.
    m_controls.showWarningThenResume(LinkTexts::badResponse());
}

void SendView::transferEnded(const TransferOutcome &outcome)
{
    switch (outcome.result) {
    case TransferResult::Success:
        m_succeeded = true;
        m_controls.setStatus(LinkTexts::success(outcome.charactersPerSecond));
        for (int i = 0; i < 3; ++i)
            m_controls.beep(BeepKind::Plain);
        showEnded();
        break;
    case TransferResult::TimedOut:
        m_controls.setStatus(QString());
        m_controls.beep(BeepKind::Exclamation);
        m_controls.showWarning(LinkTexts::receiverTimedOut());
        showEnded();
        break;
    case TransferResult::Aborted:
    case TransferResult::BadResponse:
    case TransferResult::TooLarge:
        showEnded();
        m_controls.setStatus(LinkTexts::aborted());
        break;
    case TransferResult::LineLost:
        m_lineLost = true;
        showEnded();
        m_controls.setStatus(LinkTexts::lineLostStatus());
        m_controls.showWarning(LinkTexts::lineLost());
        break;
    }
}

void SendView::lineLostWhileIdle()
{
    m_lineLost = true;
    showEnded();
    if (!m_succeeded)
        m_controls.setStatus(LinkTexts::lineLostStatus());
}

void SendView::showEnded()
{
    // Every ending leaves the dialog ready for another Send, unless the line
    // itself has gone.
    m_controls.setGaugePosition(0);
    m_controls.setAbortEnabled(false);
    m_controls.setSendEnabled(!m_lineLost);
    m_controls.setCloseEnabled(true);
    m_controls.setTimerEnabled(false);
}

QString SendView::endingText(const TransferOutcome &outcome)
{
    switch (outcome.result) {
    case TransferResult::Success:
        return LinkTexts::success(outcome.charactersPerSecond);
    case TransferResult::TimedOut:
        return LinkTexts::receiverTimedOut();
    case TransferResult::BadResponse:
        return LinkTexts::badResponse();
    case TransferResult::LineLost:
        return LinkTexts::lineLost();
    case TransferResult::Aborted:
    case TransferResult::TooLarge:
        break;
    }
    return LinkTexts::aborted();
}
