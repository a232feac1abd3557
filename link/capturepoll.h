#ifndef TARVIK_CAPTUREPOLL_H
#define TARVIK_CAPTUREPOLL_H

#include "printdecoder.h"

// The capture's watch over the receive queue, one call per poll. The bytes
// of a screen print collect in the queue; the print is complete when exactly
// ScreenPrintBytes are waiting at a poll. More than that never completes:
// the queue is emptied only when the port is opened again.
class CapturePoll
{
public:
    enum class Result {
        Waiting,   // nothing has arrived yet: the gauge stays hidden
        Receiving, // bytes are arriving: show the gauge with the count
        Complete,  // a whole print is waiting: hide the gauge, read and draw it
    };

    // waiting: the number of bytes in the receive queue at this poll.
    Result poll(int waiting);
    // Back to waiting, as at every opening of the dialog.
    void reset() { Capturing = false; }

    bool Capturing = false;
};

#endif
