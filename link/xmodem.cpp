// SPDX-License-Identifier: MIT
#include "xmodem.h"

// The sender is a state machine moved only by its caller: received bytes and ticks go in, frames
// and reports come out. After start() the first NAK releases block 1; from then on takeByte()
// judges each answer and sendNext() puts out the next block, or EOT once the blocks are through.
// Endings all pass through end(). The line and the report are held by reference, so both must
// outlive the sender.
XModemSender::XModemSender(XModemLine &line, XModemReport &report) : m_line(line), m_report(report)
{
}

void XModemSender::setImage(const TransferImage &image)
{
    ImageBuffer = image.bytes;
    ImageSize = qint32(image.bytes.size());
    BlockCount = image.BlockCount;
}

void XModemSender::releaseImage()
{
    ImageBuffer.clear();
    ImageSize = 0;
}

bool XModemSender::running() const
{
    // A bad response still counts as running, though no byte is taken then, so that abort() and
    // lineLost() can end the transfer while the box is open.
    return awaitingLine() || m_state == XModemState::ssBadResponse;
}

bool XModemSender::awaitingLine() const
{
    return m_state == XModemState::ssWaitFirstNak || m_state == XModemState::ssWaitBlockAnswer
        || m_state == XModemState::ssWaitEotAck;
}

void XModemSender::reset()
{
    m_state = XModemState::ssIdle;
    BlockNumber = 0;
    WaitTicks = 0;
    ElapsedTicks = 0;
    m_outcome.reset();
}

void XModemSender::start()
{
    m_report.transferStarted();
    m_state = XModemState::ssWaitFirstNak;
    WaitTicks = 0;
    BlockNumber = 0;
    m_outcome.reset();
}

void XModemSender::receive(QByteArrayView bytes)
{
    for (char byte : bytes) {
        // Checked before each byte, since the one before may have ended the transfer; the rest is
        // then dropped.
        if (!awaitingLine())
            return;
        m_report.activity(XModemActivity::WaitingForReceiver);
        takeByte(byte);
    }
}

bool XModemSender::pollLine(int maxBytes)
{
    for (int i = 0; i < maxBytes; ++i) {
        if (!awaitingLine())
            return false;
        m_report.activity(XModemActivity::WaitingForReceiver);
        char byte = 0;
        if (m_line.readBytes(&byte, 1) != 1)
            return false;
        takeByte(byte);
    }
    return true;
}

void XModemSender::tick()
{
    if (!running())
        return;
    ++WaitTicks;
    ++ElapsedTicks;
    const quint16 limit = m_state == XModemState::ssWaitFirstNak ? FirstNakTicks : AnswerTicks;
    // No time-out strikes during a bad response, however long the box stays open.
    if (awaitingLine() && WaitTicks >= limit)
        end(XModemState::ssTimeOut, {TransferResult::TimedOut});
}

void XModemSender::abort()
{
    if (running())
        cancel(TransferResult::Aborted);
}

void XModemSender::badResponseSeen()
{
    // If the transfer ended while the box was open, closing it sends no second CAN.
    if (m_state == XModemState::ssBadResponse)
        cancel(TransferResult::BadResponse);
}

void XModemSender::lineLost()
{
    if (running())
        end(XModemState::ssLineLost, {TransferResult::LineLost});
}

void XModemSender::takeByte(char byte)
{
    switch (m_state) {
    case XModemState::ssWaitFirstNak:
        // Anything but NAK is dropped: a request for CRC mode ('C'), a CAN
        // or line noise.
        if (byte == Nak) {
            // The wait for the first NAK must not lower the speed figure.
            ElapsedTicks = 0;
            sendNext();
        }
        break;
    case XModemState::ssWaitBlockAnswer:
        if (byte == Nak) {
            // sendNext() counts up again, so a NAK of block 3 goes to 2 and back to 3, and the
            // same frame is repeated.
            --BlockNumber;
            sendNext();
        } else if (byte == Ack) {
            m_report.progress(BlockNumber, qint64(BlockNumber) * XModemDataBytes);
            sendNext();
        } else if (byte == Can) {
            cancel(TransferResult::Aborted);
        } else {
            m_state = XModemState::ssBadResponse;
            WaitTicks = 0;
            m_report.badResponse();
        }
        break;
    case XModemState::ssWaitEotAck:
        // A NAK of EOT is dropped like any other byte: EOT goes out once.
        if (byte == Ack)
            end(XModemState::ssSuccess, {TransferResult::Success, speedFigure(BlockCount, ElapsedTicks)});
        break;
    default:
        break;
    }
}

void XModemSender::sendNext()
{
    m_report.activity(XModemActivity::SendingBlock);
    ++BlockNumber;
    WaitTicks = 0;
    // With two blocks, the ACK of block 2 makes this 3 and EOT follows; an image without blocks
    // gets EOT at the first NAK.
    if (BlockNumber > BlockCount) {
        m_report.activity(XModemActivity::SendingEot);
        m_state = XModemState::ssWaitEotAck;
        m_line.writeBytes(QByteArray(1, Eot));
        return;
    }
    m_state = XModemState::ssWaitBlockAnswer;
    m_line.writeBytes(xmodemFrame(ImageBuffer, BlockNumber));
}

void XModemSender::cancel(TransferResult result)
{
    // The receiver hears of it after the caller has shown the ending.
    end(XModemState::ssAbort, {result});
    m_line.writeBytes(QByteArray(1, Can));
}

void XModemSender::end(XModemState endState, const TransferOutcome &outcome)
{
    // State and outcome are set before the report, so the caller can already read them inside
    // transferEnded().
    m_state = endState;
    m_outcome = outcome;
    m_report.transferEnded(outcome);
}
