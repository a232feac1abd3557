#include "commdcb.h"

#include <QRegularExpression>

namespace {

constexpr int DefaultComPort = 0;
constexpr int DefaultBaudRate = 3;

bool inTable(int index)
{
    return index >= 0 && index < 4;
}

} // namespace

int BuildCommDCB(const QString &deviceControl, CommDcb &dcb)
{
    static const QRegularExpression form(QStringLiteral(
        "^(COM[1-9]):([1-9][0-9]{1,5}),([NEOMS]),([5-8]),([12])$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(deviceControl);
    if (!match.hasMatch())
        return -1;
    dcb.portName = match.captured(1).toUpper();
    dcb.baudRate = match.captured(2).toInt();
    dcb.parity = match.captured(3).toUpper().at(0).toLatin1();
    dcb.dataBits = match.captured(4).toInt();
    dcb.stopBits = match.captured(5).toInt();
    return 0;
}

QString deviceControlString(int comPort, int baudRate)
{
    const int port = inTable(comPort) ? comPort : DefaultComPort;
    const int speed = inTable(baudRate) ? baudRate : DefaultBaudRate;
    return QLatin1String(ComPortNames[port]) + QLatin1Char(':')
        + QLatin1String(BaudRateNames[speed]) + QLatin1String(",N,8,1");
}
