// SPDX-License-Identifier: MIT
#ifndef TARVIK_CAPTUREPOLL_H
#define TARVIK_CAPTUREPOLL_H

#include "printdecoder.h"
#include "transferoutcome.h"
#include "transferreport.h"

#include <QByteArray>
#include <QByteArrayView>

// The capture of one screen print. The calculator sends it unasked and
// unanswered: nothing goes back on the line. The machine owns no port,
// timer or window: its caller passes the bytes that arrived since the last
// call, then one tick per poll. The print is complete when exactly
// ScreenPrintBytes have come by a tick; more than that never completes.

inline constexpr int CaptureTickMilliseconds = 500;

enum class CaptureState : quint8 {
    Idle,      // not started
    Waiting,   // nothing has arrived yet
    Receiving, // bytes are arriving
    // End states.
    Complete,     // exactly one screen print had come by a tick
    TooLong,      // more than one screen had come by a tick; its first screen is kept
    StoppedShort, // part of a print came, then the line stayed quiet for the quiet time
    NoSender,     // the line stayed quiet for the quiet time from the start
    Aborted,      // the user gave up
    LineLost,     // the line went away
};

// The capture reports what every transfer does: progress() at each tick
// that finds a print under way, with no blocks and the bytes come so far;
// transferEnded() with the outcome of its end state. The report may start
// the machine again from transferEnded(), for the next print.
class CapturePoll
{
public:
    // quietTicks: ticks of silence on the line that end a capture, counted
    // from the start or from the last byte; 0 waits for ever.
    explicit CapturePoll(TransferReport &report, quint32 quietTicks = 0)
        : m_report(report), m_quietLimit(quietTicks)
    {
    }

    void setQuietTicks(quint32 ticks) { m_quietLimit = ticks; }

    // Forgets any earlier print: Idle, nothing kept.
    void reset();
    // Forgets any earlier print and waits for the next one.
    void start();
    // Bytes from the line, in the order they came; ignored unless running.
    void receive(QByteArrayView bytes);
    // One poll: decides on what has come so far.
    void tick();
    // The user gives up.
    void abort();
    // The line has gone.
    void lineLost();

    CaptureState state() const { return m_state; }
    bool running() const
    {
        return m_state == CaptureState::Waiting || m_state == CaptureState::Receiving;
    }
    bool finished() const { return !running() && m_state != CaptureState::Idle; }
    // True from the first tick that finds bytes come until the capture ends.
    bool capturing() const { return m_state == CaptureState::Receiving; }
    // The bytes come since the start, also those past one screen.
    qint64 byteCount() const { return m_count; }
    // The print as far as it came, at most one screen, the rest zero bytes:
    // always ScreenPrintBytes long.
    QByteArray screenPrint() const;
    TransferOutcome outcome() const;

private:
    void end(CaptureState endState);

    TransferReport &m_report;
    quint32 m_quietLimit = 0;

    CaptureState m_state = CaptureState::Idle;
    QByteArray m_print;       // the first screen of what came
    qint64 m_count = 0;       // bytes come since the start
    quint32 m_quietTicks = 0; // since the start or the last byte
    bool m_arrived = false;   // bytes came since the last tick
};

#endif
