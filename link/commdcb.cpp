// SPDX-License-Identifier: MIT
#include "commdcb.h"

namespace {

bool inTable(int index)
{
    // Both tables hold four entries, so the size of the port table bounds the speed index too.
    return index >= 0 && index < int(ComPortNames.size());
}

} // namespace

std::optional<CommDcb> commDcbFor(int comPort, int baudRate)
{
    // Index 3 passes; -1 and 4 do not.
    if (!inTable(comPort) || !inTable(baudRate))
        return std::nullopt;
    CommDcb dcb;
    dcb.portIndex = comPort;
    dcb.baudRate = BaudRates[std::size_t(baudRate)];
    return dcb;
}
