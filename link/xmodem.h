// SPDX-License-Identifier: MIT
#ifndef TARVIK_XMODEM_H
#define TARVIK_XMODEM_H

#include "transferimage.h"
#include "transferoutcome.h"
#include "transferreport.h"
#include "xmodemframe.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// XModem sender with 128-byte blocks and the 8-bit arithmetic checksum,
// started by the receiver's NAK. The machine owns no port, timer or window:
// its caller passes the receiver's bytes (or lets it read them from the
// line), one call per tick of 150 ms, the user's Abort and the user's
// answer to a box; the machine writes on the line.

inline constexpr quint16 FirstNakTicks = 200; // 30 s
inline constexpr quint16 AnswerTicks = 20;    // 3 s

enum class XModemState : quint8 {
    ssIdle,            // no transfer since the image was set
    ssWaitFirstNak,    // Send was pressed; the receiver's NAK starts the transfer
    ssWaitBlockAnswer, // a block went out; its ACK or NAK is due
    ssBadResponse,     // the receiver answered a block with a byte outside the protocol; the
                       // transfer waits for the user to see the box (badResponseSeen)
    ssWaitEotAck,      // EOT went out; its ACK ends the transfer
    // End states.
    ssSuccess,  // the receiver acknowledged EOT
    ssTimeOut,  // the receiver did not answer in time
    ssAbort,    // the user's Abort, the receiver's CAN or a bad response; one CAN was sent
    ssLineLost, // the line went away under the transfer
};

// What a transfer under way is doing at the moment.
enum class XModemActivity : quint8 {
    WaitingForReceiver, // for the first NAK, or for the answer to a block or EOT
    SendingBlock,
    SendingEot,
};

// What the sender tells its caller besides what every transfer reports.
// progress() counts the blocks the receiver has acknowledged.
class XModemReport : public TransferReport
{
public:
    virtual void activity(XModemActivity activity) = 0;
    // The receiver answered a block with a byte outside the protocol. The
    // caller shows the user a box once this call has returned and, when the
    // user has closed it, calls badResponseSeen(); the transfer then ends
    // with a CAN on the line. Until then it stands still.
    virtual void badResponse() = 0;
};

class XModemSender
{
public:
    XModemSender(XModemLine &line, XModemReport &report);

    // The image to send, held until releaseImage.
    void setImage(const TransferImage &image);
    void releaseImage();

    // Forgets any earlier transfer: idle, no outcome; the image stays.
    void reset();
    // Starts a transfer of the image (Send): the receiver's NAK is awaited.
    void start();
    // Bytes from the receiver, in the order they came; each moves the
    // transfer on as it is taken. Ignored unless the line is awaited.
    void receive(QByteArrayView bytes);
    // Reads what the line has waiting, at most maxBytes, into receive();
    // true when it stopped at maxBytes, so that more may be waiting. A byte
    // is read only while the line is awaited, and each look at the line
    // reports that the sender waits for the receiver.
    bool pollLine(int maxBytes = 1);
    // One tick of 150 ms: the time-outs count in ticks.
    void tick();
    // The user gives up: one CAN tells the receiver.
    void abort();
    // The user has closed the box of a bad response: the transfer ends.
    void badResponseSeen();
    // The line has gone; nothing more is written. With no transfer under
    // way nothing is reported.
    void lineLost();

    XModemState state() const { return m_state; }
    // From start to an end state.
    bool running() const;
    bool finished() const { return !running() && m_state != XModemState::ssIdle; }
    quint32 blockNumber() const { return BlockNumber; }
    quint32 blockCount() const { return BlockCount; }
    quint16 waitTicks() const { return WaitTicks; }
    quint16 elapsedTicks() const { return ElapsedTicks; }
    qint32 imageSize() const { return ImageSize; }
    // How the last transfer ended; nothing before the first ending and
    // while a transfer runs.
    const std::optional<TransferOutcome> &outcome() const { return m_outcome; }

private:
    bool awaitingLine() const;
    void takeByte(char byte);
    // The next block, or EOT after the last one.
    void sendNext();
    void cancel(TransferResult result);
    void end(XModemState endState, const TransferOutcome &outcome);

    XModemLine &m_line;
    XModemReport &m_report;

    XModemState m_state = XModemState::ssIdle;
    QByteArray ImageBuffer;
    qint32 ImageSize = 0;
    quint32 BlockNumber = 0;
    quint32 BlockCount = 0;
    quint16 WaitTicks = 0;    // since the last state change
    quint16 ElapsedTicks = 0; // since the first NAK
    std::optional<TransferOutcome> m_outcome;
};

#endif
