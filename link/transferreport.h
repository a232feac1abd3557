// SPDX-License-Identifier: MIT
#ifndef TARVIK_TRANSFERREPORT_H
#define TARVIK_TRANSFERREPORT_H

#include "transferoutcome.h"

#include <QtGlobal>

// What every machine on the line (the XModem sender and receiver, the
// capture of a screen print, the Kermit session) tells its caller while a
// transfer runs; the dialogs and the command line turn it into their texts,
// buttons, boxes and exit status. A machine's own report adds what only
// that protocol has to say.
class TransferReport
{
public:
    virtual ~TransferReport() = default;
    // The machine has left its idle state; ticks count from now on.
    virtual void transferStarted() = 0;
    // Blocks through so far and the data bytes they carry: those the far end
    // has acknowledged for a sender, those taken for a receiver.
    virtual void progress(quint32 blocks, qint64 bytes) = 0;
    // The machine has reached one of its end states (its state() says which);
    // no tick is needed any more.
    virtual void transferEnded(const TransferOutcome &outcome) = 0;
};

#endif
