// SPDX-License-Identifier: MIT
#include "xmodemframe.h"

#include <cmath>

quint8 xmodemChecksum(QByteArrayView data)
{
    quint8 checksum = 0;
    for (char byte : data)
        checksum = quint8(checksum + quint8(byte));
    return checksum;
}

QByteArray xmodemFrame(const QByteArray &image, quint32 blockNumber)
{
    const quint8 number = quint8(blockNumber & 0xff);
    QByteArray data = image.mid(qsizetype(blockNumber - 1) * XModemDataBytes, XModemDataBytes);
    data.resize(XModemDataBytes, '\0');

    QByteArray frame;
    frame.reserve(XModemFrameBytes);
    frame.append(Soh);
    frame.append(char(number));
    frame.append(char(255 - number));
    frame.append(data);
    frame.append(char(xmodemChecksum(data)));
    return frame;
}

int speedFigure(quint32 blockCount, quint16 elapsedTicks)
{
    // Worked out in extended precision with the single-precision constant
    // 1000.0 and rounded to the even neighbour on a half, as the figure was
    // always computed.
    const long double ticks = elapsedTicks == 0 ? 1 : elapsedTicks;
    const long double seconds = (ticks * TickMilliseconds) / static_cast<long double>(1000.0f);
    const long double cps = static_cast<long double>(quint64(blockCount) * XModemFrameBytes) / seconds;
    return int(std::nearbyintl(cps));
}
