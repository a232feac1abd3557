#ifndef TARVIK_COMMDCB_H
#define TARVIK_COMMDCB_H

#include <QString>

#include <array>

// The device-control block: what a device-control string such as
// "COM1:9600,N,8,1" asks of the line.
struct CommDcb
{
    QString portName;      // "COM1" to "COM4"
    qint32 baudRate = 0;   // bits per second
    char parity = 'N';     // N, E, O, M or S
    int dataBits = 8;      // 5 to 8
    int stopBits = 1;      // 1 or 2
};

// "COMn:speed,parity,databits,stopbits"; 0 when the string was understood and
// the block filled, -1 when it is malformed (the block is then unchanged).
int BuildCommDCB(const QString &deviceControl, CommDcb &dcb);

// The port names and speeds the settings index, 0 to 3.
inline constexpr std::array<const char *, 4> ComPortNames{"COM1", "COM2", "COM3", "COM4"};
inline constexpr std::array<const char *, 4> BaudRateNames{"1200", "2400", "4800", "9600"};

// The device-control string for the settings' indexes, always 8N1. An index
// outside 0-3 counts as its default (port 0, speed 3).
QString deviceControlString(int comPort, int baudRate);

#endif
