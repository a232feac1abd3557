// SPDX-License-Identifier: MIT
#ifndef TARVIK_XMODEMFRAMES_H
#define TARVIK_XMODEMFRAMES_H

#include <QByteArray>

#include <algorithm>

// XModem frames built here independently of the program, as the far end of
// the line sends or expects them: SOH, number, complement, 128 data bytes
// (the short last one padded with NULs), their sum mod 256.
inline QByteArray frameOf(const QByteArray &data, int number)
{
    QByteArray block = data.left(128);
    block.resize(128, '\0');
    int sum = 0;
    for (char byte : block)
        sum += quint8(byte);
    QByteArray frame;
    frame += '\x01';
    frame += char(number % 256);
    frame += char(255 - number % 256);
    frame += block;
    frame += char(sum % 256);
    return frame;
}

// The frame of block number (from 1) of data.
inline QByteArray blockOf(const QByteArray &data, int number)
{
    return frameOf(data.mid((number - 1) * 128, 128), number);
}

// A fake line's read: at most maxBytes of the bytes that have come in, in
// their order; the number read, 0 if none is waiting.
inline int takeIncomingBytes(QByteArray &incoming, char *buffer, int maxBytes)
{
    const int count = int(std::min<qsizetype>(maxBytes, incoming.size()));
    if (count <= 0)
        return 0;
    std::copy_n(incoming.constData(), count, buffer);
    incoming.remove(0, count);
    return count;
}

#endif
