// SPDX-License-Identifier: MIT
#ifndef TARVIK_XMODEMRECEIVER_H
#define TARVIK_XMODEMRECEIVER_H

#include "transferoutcome.h"
#include "transferreport.h"
#include "xmodemframe.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <utility>

// XModem receiver with 128-byte blocks and the 8-bit arithmetic checksum,
// as the calculator's XSEND speaks it. The machine owns no port, timer or
// window: its caller passes the bytes that arrived, one call per tick of
// 150 ms, and the user's Abort; the machine answers on the line.

inline constexpr quint16 ReceiveNakRepeatTicks = 20; // 3 s between NAKs until the first block
inline constexpr quint16 ReceiveBlockTicks = 67;     // 10 s of silence between blocks ends the transfer
inline constexpr quint16 ReceiveByteTicks = 7; // 1 s: silence inside a block, or the quiet line before a NAK
// An EOT ends the transfer only when the line stays quiet after it for at
// least one whole tick (the first tick may come at once): a noise byte that
// happens to be EOT is followed by the next block.
inline constexpr quint16 ReceiveEotSettleTicks = 2;
inline constexpr int ReceiveTries = 10; // bad copies of one block before the transfer is cancelled
inline constexpr qint64 ReceiveLimitBytes = 1024 * 1024;

enum class XModemReceiveState : quint8 {
    Idle,           // not started
    WaitFirstBlock, // NAKs go out until the sender starts
    WaitBlock,      // a block was ACKed; the next block or EOT is due
    InBlock,        // the bytes of a frame are coming in
    Purging,        // a damaged frame came; the NAK waits until the line is quiet
    EotSettling,    // an EOT came after a block; it counts once the line stays quiet
    // End states.
    Received,        // EOT after the last block, ACKed
    Incomplete,      // EOT was ACKed, but the object's header or length says bytes are missing
    Aborted,         // the user pressed Abort; two CANs were sent
    SenderCancelled, // the sender sent two CANs
    TimedOut,        // the sender fell silent between blocks; two CANs were sent
    OutOfSequence,   // a block that is neither the next nor a repeat; two CANs were sent
    TooManyErrors,   // one block arrived damaged ReceiveTries times; two CANs were sent
    TooLarge,        // the data would grow past ReceiveLimitBytes; two CANs were sent, nothing is kept
    LineLost,        // the line went away
};

// The receiver reports what every transfer does: progress() with each new
// block taken, transferEnded() with the outcome of its end state.
class XModemReceiver
{
public:
    XModemReceiver(XModemLine &line, TransferReport &report);

    // Forgets any earlier transfer: Idle, nothing kept.
    void reset();
    // Forgets any earlier transfer and asks the sender to start with a NAK.
    void start();
    // Bytes from the line, in the order they came; ignored unless running.
    void receive(QByteArrayView bytes);
    // Reads what the line has waiting, at most maxBytes, into receive(): the
    // rest of a frame in one read, one byte at a time between frames. True
    // when it stopped at maxBytes while still running, so that more may be
    // waiting.
    bool pollLine(int maxBytes = 4096);
    // One tick of 150 ms.
    void tick();
    // The user gives up: two CANs tell the sender.
    void abort();
    // The line has gone; nothing more is written.
    void lineLost();

    XModemReceiveState state() const { return m_state; }
    bool running() const;
    bool finished() const { return !running() && m_state != XModemReceiveState::Idle; }
    // The data blocks as received (padding included); empty unless Received.
    const QByteArray &data() const { return m_data; }
    // Hands the data over and forgets it.
    QByteArray takeData() { return std::exchange(m_data, QByteArray()); }
    quint32 blockCount() const { return m_blocks; }
    // How the transfer ended, with the speed figure for a success: the
    // 132-byte frames taken once each, from the first block's start to EOT.
    TransferOutcome outcome() const;

private:
    // A byte between frames, or while a damaged frame passes.
    void takeByte(char byte);
    qsizetype frameBytesMissing() const;
    void takeFrame();
    void badFrame(bool lineQuiet);
    void backToWaiting();
    void answer(char byte);
    void cancel(XModemReceiveState endState);
    void end(XModemReceiveState endState);
    void endOfTransfer();

    XModemLine &m_line;
    TransferReport &m_report;

    XModemReceiveState m_state = XModemReceiveState::Idle;
    QByteArray m_frame; // the frame being collected, SOH first
    QByteArray m_data;
    quint32 m_blocks = 0;       // blocks taken
    int m_errors = 0;           // bad copies of the block now due
    quint16 m_waitTicks = 0;    // since the last answer written
    quint16 m_byteTicks = 0;    // since the last byte of a frame, or the last byte while purging
    quint32 m_elapsedTicks = 0; // since the first block began, until EOT
    quint16 m_settleTicks = 0;  // since an EOT that may end the transfer
    bool m_timing = false;      // the first block has begun
    bool m_canPending = false;  // one CAN came; a second one ends the transfer
};

#endif
