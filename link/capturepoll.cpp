// SPDX-License-Identifier: MIT
#include "capturepoll.h"

#include <algorithm>
#include <utility>

void CapturePoll::reset()
{
    m_state = CaptureState::Idle;
    m_print.clear();
    m_count = 0;
    m_quietTicks = 0;
    m_arrived = false;
}

void CapturePoll::start()
{
    // Started again in mid-capture, this drops the old bytes and reports no end for them.
    reset();
    m_print.reserve(ScreenPrintBytes);
    m_state = CaptureState::Waiting;
    m_report.transferStarted();
}

void CapturePoll::receive(QByteArrayView bytes)
{
    if (!running() || bytes.isEmpty())
        return;
    m_arrived = true;
    m_count += bytes.size();
    // Past one screen only the count matters: a flood costs no memory.
    const qint64 room = ScreenPrintBytes - m_print.size();
    // With 1000 bytes kept and 200 arriving, room is 80: 80 are appended, yet the count rises to
    // 1200.
    if (room > 0)
        m_print.append(bytes.first(std::min<qint64>(room, bytes.size())));
}

void CapturePoll::tick()
{
    if (!running())
        return;
    // Reading the flag also clears it, so each tick judges only the bytes since the tick before.
    if (std::exchange(m_arrived, false))
        m_quietTicks = 0;
    else
        ++m_quietTicks;
    // The count is judged here, not in receive(): 1080 bytes and one more before the same tick end
    // as TooLong.
    if (m_count > ScreenPrintBytes) {
        end(CaptureState::TooLong);
        return;
    }
    if (m_count == ScreenPrintBytes) {
        end(CaptureState::Complete);
        return;
    }
    if (m_quietLimit > 0 && m_quietTicks >= m_quietLimit) {
        end(m_count == 0 ? CaptureState::NoSender : CaptureState::StoppedShort);
        return;
    }
    // Quiet ticks below the limit come here too and report the same count again.
    if (m_count > 0) {
        m_state = CaptureState::Receiving;
        m_report.progress(0, m_count);
    }
}

void CapturePoll::abort()
{
    // Only a running capture can end, so a late call neither changes the end state nor reports
    // twice.
    if (running())
        end(CaptureState::Aborted);
}

void CapturePoll::lineLost()
{
    if (running())
        end(CaptureState::LineLost);
}

QByteArray CapturePoll::screenPrint() const
{
    // The copy is padded, not m_print, whose true length receive() needs to work out the room
    // left.
    QByteArray print = m_print;
    print.resize(ScreenPrintBytes, '\0');
    return print;
}

TransferOutcome CapturePoll::outcome() const
{
    TransferOutcome outcome;
    switch (m_state) {
    case CaptureState::Idle:
    case CaptureState::Waiting:
    case CaptureState::Receiving:
    case CaptureState::Complete:
        break;
    case CaptureState::TooLong:
        outcome.result = TransferResult::TooLarge;
        break;
    case CaptureState::StoppedShort:
    // Both give TimedOut; only state() tells them apart.
    case CaptureState::NoSender:
        outcome.result = TransferResult::TimedOut;
        break;
    case CaptureState::Aborted:
        outcome.result = TransferResult::Aborted;
        break;
    case CaptureState::LineLost:
        outcome.result = TransferResult::LineLost;
        break;
    }
    return outcome;
}

void CapturePoll::end(CaptureState endState)
{
    // Set first: outcome() reads it, and running() must be false before the report calls start().
    m_state = endState;
    // Last: the report may start the next capture.
    m_report.transferEnded(outcome());
}
