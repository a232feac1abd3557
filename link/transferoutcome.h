// SPDX-License-Identifier: MIT
#ifndef TARVIK_TRANSFEROUTCOME_H
#define TARVIK_TRANSFEROUTCOME_H

#include <QtGlobal>

// How a transfer over the line ended, as the XModem sender and receiver
// report it; the dialogs and the command line turn it into their texts,
// buttons and exit status.
enum class TransferResult : quint8 {
    Success,     // every block went through and the end was acknowledged
    TimedOut,    // the peer did not answer in time
    Aborted,     // cancelled by the user or by the peer
    BadResponse, // the peer answered with something the protocol cannot take
    LineLost,    // the device went away during the transfer
    TooLarge,    // the receiver refused an object past its size limit
};

struct TransferOutcome
{
    TransferResult result = TransferResult::Success;
    // For a success: the speed figure, characters per second.
    int charactersPerSecond = 0;
};

#endif
