// SPDX-License-Identifier: MIT
#ifndef TARVIK_COMMDCB_H
#define TARVIK_COMMDCB_H

#include <QString>

#include <array>
#include <optional>

// The port names and speeds the settings index, 0 to 3.
inline constexpr std::array<const char *, 4> ComPortNames{"COM1", "COM2", "COM3", "COM4"};
inline constexpr std::array<const char *, 4> BaudRateNames{"1200", "2400", "4800", "9600"};
inline constexpr std::array<qint32, 4> BaudRates{1200, 2400, 4800, 9600}; // bits per second

// The device-control block: what the line is set to at an open. The framing
// is always 8 data bits, no parity, 1 stop bit.
struct CommDcb
{
    int portIndex = 0;      // 0-3: COM1-COM4
    qint32 baudRate = 9600; // bits per second

    // "COM1" to "COM4".
    QString portName() const { return QLatin1String(ComPortNames[std::size_t(portIndex)]); }
};

// The block for the settings' port and speed indexes; nothing when either
// index is outside 0-3.
std::optional<CommDcb> commDcbFor(int comPort, int baudRate);

#endif
