#include "capturepoll.h"

CapturePoll::Result CapturePoll::poll(int waiting)
{
    if (waiting > 0)
        Capturing = true;
    if (!Capturing)
        return Result::Waiting;
    if (waiting != ScreenPrintBytes)
        return Result::Receiving;
    Capturing = false;
    return Result::Complete;
}
