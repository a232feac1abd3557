// SPDX-License-Identifier: MIT
#include "xmodemreceiver.h"

#include "receivedobject.h"

#include <QtGlobal>

XModemReceiver::XModemReceiver(XModemLine &line, TransferReport &report)
    : m_line(line), m_report(report)
{
}

void XModemReceiver::reset()
{
    m_frame.clear();
    m_data.clear();
    m_blocks = 0;
    m_errors = 0;
    m_byteTicks = 0;
    m_elapsedTicks = 0;
    m_settleTicks = 0;
    m_timing = false;
    m_canPending = false;
    m_state = XModemReceiveState::Idle;
}

void XModemReceiver::start()
{
    reset();
    m_state = XModemReceiveState::WaitFirstBlock;
    m_report.transferStarted();
    // The NAK asks for the checksum form of the protocol.
    answer(Nak);
}

bool XModemReceiver::running() const
{
    return m_state == XModemReceiveState::WaitFirstBlock || m_state == XModemReceiveState::WaitBlock
        || m_state == XModemReceiveState::InBlock || m_state == XModemReceiveState::Purging
        || m_state == XModemReceiveState::EotSettling;
}

void XModemReceiver::receive(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && running()) {
        if (m_state == XModemReceiveState::InBlock) {
            // The bytes of a frame are taken as they come, as many at once
            // as the frame still lacks.
            const qsizetype part = qMin(bytes.size(), frameBytesMissing());
            m_frame.append(bytes.first(part));
            bytes = bytes.sliced(part);
            m_byteTicks = 0;
            if (m_frame.size() == XModemFrameBytes)
                takeFrame();
        } else {
            takeByte(bytes.front());
            bytes = bytes.sliced(1);
        }
    }
}

bool XModemReceiver::pollLine(int maxBytes)
{
    // Inside a frame the rest of it is read in one go; between frames one
    // byte at a time, as any byte there may end the transfer, and what
    // follows an end stays on the line.
    char buffer[XModemFrameBytes];
    int taken = 0;
    while (taken < maxBytes && running()) {
        const int wanted = m_state == XModemReceiveState::InBlock ? int(frameBytesMissing()) : 1;
        const int count = m_line.readBytes(buffer, qMin(wanted, maxBytes - taken));
        if (count <= 0)
            return false;
        taken += count;
        receive(QByteArrayView(buffer, count));
    }
    return taken >= maxBytes && running();
}

qsizetype XModemReceiver::frameBytesMissing() const
{
    return XModemFrameBytes - m_frame.size();
}

void XModemReceiver::tick()
{
    if (!running())
        return;
    if (m_timing && m_state != XModemReceiveState::EotSettling)
        ++m_elapsedTicks;
    switch (m_state) {
    case XModemReceiveState::WaitFirstBlock:
        // The sender may not be listening yet: the user starts it after
        // opening the dialog. Keep asking.
        if (++m_waitTicks >= ReceiveNakRepeatTicks)
            answer(Nak);
        break;
    case XModemReceiveState::WaitBlock:
        if (++m_waitTicks >= ReceiveBlockTicks)
            cancel(XModemReceiveState::TimedOut);
        break;
    case XModemReceiveState::InBlock:
        // Bytes were lost: the sender waits for an answer to a frame that
        // will never be complete here.
        if (++m_byteTicks >= ReceiveByteTicks) {
            m_frame.clear();
            badFrame(true);
        }
        break;
    case XModemReceiveState::Purging:
        // The rest of a damaged frame has passed: ask for it again. A line
        // that never falls quiet ends like a silent one.
        if (++m_byteTicks >= ReceiveByteTicks) {
            backToWaiting();
            answer(Nak);
        } else if (m_blocks > 0 && ++m_waitTicks >= ReceiveBlockTicks) {
            cancel(XModemReceiveState::TimedOut);
        }
        break;
    case XModemReceiveState::EotSettling:
        if (++m_settleTicks >= ReceiveEotSettleTicks)
            endOfTransfer();
        break;
    default:
        break;
    }
}

void XModemReceiver::abort()
{
    if (running())
        cancel(XModemReceiveState::Aborted);
}

void XModemReceiver::lineLost()
{
    if (running())
        end(XModemReceiveState::LineLost);
}

TransferOutcome XModemReceiver::outcome() const
{
    TransferOutcome outcome;
    switch (m_state) {
    case XModemReceiveState::Received:
        outcome.result = TransferResult::Success;
        outcome.charactersPerSecond = speedFigure(m_blocks,
                                                  quint16(qMin<quint32>(m_elapsedTicks, 0xffff)));
        break;
    case XModemReceiveState::TimedOut:
        outcome.result = TransferResult::TimedOut;
        break;
    case XModemReceiveState::OutOfSequence:
    case XModemReceiveState::TooManyErrors:
    case XModemReceiveState::Incomplete:
        outcome.result = TransferResult::BadResponse;
        break;
    case XModemReceiveState::TooLarge:
        outcome.result = TransferResult::TooLarge;
        break;
    case XModemReceiveState::LineLost:
        outcome.result = TransferResult::LineLost;
        break;
    default:
        // Aborted by either side, or not ended at all.
        outcome.result = TransferResult::Aborted;
        break;
    }
    return outcome;
}

void XModemReceiver::takeByte(char byte)
{
    if (m_state == XModemReceiveState::Purging) {
        m_byteTicks = 0;
        if (byte == Can && m_canPending)
            end(XModemReceiveState::SenderCancelled);
        m_canPending = byte == Can;
        return;
    }
    if (m_state == XModemReceiveState::EotSettling) {
        // A sender that repeats its EOT is waiting for the answer to it.
        if (byte == Eot) {
            endOfTransfer();
            return;
        }
        // Anything else: the EOT was noise, and the transfer goes on. The
        // ticks it waited count as time of the transfer.
        m_state = XModemReceiveState::WaitBlock;
        m_elapsedTicks += m_settleTicks;
    }
    // Between frames only SOH, EOT and CAN mean something; other bytes are
    // line noise and are dropped.
    const bool canBefore = m_canPending;
    m_canPending = false;
    if (byte == Soh) {
        m_frame = QByteArray(1, Soh);
        m_frame.reserve(XModemFrameBytes);
        m_byteTicks = 0;
        m_timing = true;
        m_state = XModemReceiveState::InBlock;
    } else if (byte == Eot) {
        // Before the first block an EOT can only be left over from an
        // earlier transfer. After a block it ends the transfer once the
        // line has stayed quiet for a while.
        if (m_state == XModemReceiveState::WaitBlock) {
            m_state = XModemReceiveState::EotSettling;
            m_settleTicks = 0;
        }
    } else if (byte == Can) {
        if (canBefore)
            end(XModemReceiveState::SenderCancelled);
        else
            m_canPending = true;
    }
}

void XModemReceiver::takeFrame()
{
    const quint8 number = quint8(m_frame.at(1));
    const quint8 complement = quint8(m_frame.at(2));
    const QByteArrayView data = QByteArrayView(m_frame).sliced(3, XModemDataBytes);
    const quint8 checksum = quint8(m_frame.at(XModemFrameBytes - 1));
    backToWaiting();

    if (quint8(number ^ complement) != 0xff || xmodemChecksum(data) != checksum) {
        // Bytes may have been added on the way, and what is left of the
        // frame is still coming; an EOT among them must not end the
        // transfer.
        m_frame.clear();
        badFrame(false);
        return;
    }
    const quint8 expected = quint8((m_blocks + 1) & 0xff);
    if (number == expected) {
        if (m_data.size() + XModemDataBytes > ReceiveLimitBytes) {
            m_frame.clear();
            cancel(XModemReceiveState::TooLarge);
            return;
        }
        m_data.append(data);
        m_frame.clear();
        ++m_blocks;
        m_errors = 0;
        m_state = XModemReceiveState::WaitBlock;
        answer(Ack);
        m_report.progress(m_blocks, m_data.size());
    } else if (m_blocks > 0 && number == quint8(m_blocks & 0xff)) {
        // The sender missed the ACK of the block before and sent it again.
        m_frame.clear();
        answer(Ack);
    } else {
        m_frame.clear();
        cancel(XModemReceiveState::OutOfSequence);
    }
}

void XModemReceiver::badFrame(bool lineQuiet)
{
    if (++m_errors >= ReceiveTries) {
        cancel(XModemReceiveState::TooManyErrors);
    } else if (lineQuiet) {
        backToWaiting();
        answer(Nak);
    } else {
        m_state = XModemReceiveState::Purging;
        m_byteTicks = 0;
        m_canPending = false;
    }
}

void XModemReceiver::backToWaiting()
{
    m_state = m_blocks > 0 ? XModemReceiveState::WaitBlock : XModemReceiveState::WaitFirstBlock;
}

void XModemReceiver::answer(char byte)
{
    m_line.writeBytes(QByteArray(1, byte));
    m_waitTicks = 0;
}

void XModemReceiver::cancel(XModemReceiveState endState)
{
    m_line.writeBytes(QByteArray(2, Can));
    end(endState);
}

void XModemReceiver::endOfTransfer()
{
    // The sender is done either way; an object that says it is longer than
    // what came is a failure all the same.
    answer(Ack);
    end(decodeReceivedObject(m_data).incomplete ? XModemReceiveState::Incomplete
                                                : XModemReceiveState::Received);
}

void XModemReceiver::end(XModemReceiveState endState)
{
    m_state = endState;
    m_frame.clear();
    // Only a complete transfer leaves data behind.
    if (endState != XModemReceiveState::Received)
        m_data.clear();
    m_report.transferEnded(outcome());
}
