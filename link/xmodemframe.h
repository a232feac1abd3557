// SPDX-License-Identifier: MIT
#ifndef TARVIK_XMODEMFRAME_H
#define TARVIK_XMODEMFRAME_H

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// What the XModem sender and receiver share: the control bytes, the line,
// the 132-byte frame with its 8-bit arithmetic checksum and the speed
// figure. Blocks carry 128 data bytes.

inline constexpr char Soh = '\x01';
inline constexpr char Eot = '\x04';
inline constexpr char Ack = '\x06';
inline constexpr char Nak = '\x15';
inline constexpr char Can = '\x18';

inline constexpr int XModemDataBytes = 128;
inline constexpr int XModemFrameBytes = 132;
inline constexpr int TickMilliseconds = 150;

// The line as either end of a transfer sees it.
class XModemLine
{
public:
    virtual ~XModemLine() = default;
    // Queues the bytes for sending; the result is not examined.
    virtual void writeBytes(const QByteArray &bytes) = 0;
    // Reads at most maxBytes of the bytes waiting into buffer; the number
    // read, 0 when none are waiting.
    virtual int readBytes(char *buffer, int maxBytes) = 0;
};

// The sum of the bytes mod 256.
quint8 xmodemChecksum(QByteArrayView data);

// One frame: SOH, the block number's low 8 bits, their complement, the 128
// image bytes of block blockNumber (1 is the first; missing bytes count as
// 0) and the sum of those bytes mod 256.
QByteArray xmodemFrame(const QByteArray &image, quint32 blockNumber);

// Characters per second for blockCount blocks of 132 bytes in elapsedTicks
// ticks of 150 ms, rounded half to even; 0 ticks count as one.
int speedFigure(quint32 blockCount, quint16 elapsedTicks);

#endif
