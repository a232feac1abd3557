// SPDX-License-Identifier: MIT
// The capture fed a script: each byte is bytes arriving (0x00-0xdf: that
// many; 0xe0: a whole screen print), a tick (0xe1-0xfe) or the dialog
// opened again (0xff: the capture starts afresh). The capture, with a quiet
// time of 5 ticks, must answer as a model written here: Waiting until the
// first tick that finds bytes come, then Receiving; at a tick, exactly 1080
// bytes complete the print (the next one is awaited at once, as the dialog
// does), more than 1080 end it as too long, and 5 ticks without a byte end
// it for want of a sender or with part of a print. What it keeps is the
// first screen of what came, whatever the flood.
#include "capturepoll.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

constexpr quint32 QuietTicks = 5;

class Report : public TransferReport
{
public:
    void transferStarted() override { ++started; }
    void progress(quint32 blocks, qint64 bytes) override
    {
        check(blocks == 0);
        lastProgress = bytes;
        ++progressed;
    }
    void transferEnded(const TransferOutcome &) override { ++ended; }

    int started = 0;
    int progressed = 0;
    int ended = 0;
    qint64 lastProgress = -1;
};

class CaptureModel
{
public:
    void start()
    {
        state = CaptureState::Waiting;
        count = 0;
        quiet = 0;
        arrived = false;
        kept.clear();
    }
    void receive(const QByteArray &bytes)
    {
        if (state != CaptureState::Waiting && state != CaptureState::Receiving)
            return;
        count += bytes.size();
        arrived = arrived || !bytes.isEmpty();
        kept = (kept + bytes).left(1080);
    }
    // True when the tick reports progress.
    bool tick()
    {
        if (state != CaptureState::Waiting && state != CaptureState::Receiving)
            return false;
        quiet = arrived ? 0 : quiet + 1;
        arrived = false;
        if (count > 1080)
            state = CaptureState::TooLong;
        else if (count == 1080)
            state = CaptureState::Complete;
        else if (quiet >= QuietTicks)
            state = count == 0 ? CaptureState::NoSender : CaptureState::StoppedShort;
        else if (count > 0)
            state = CaptureState::Receiving;
        return state == CaptureState::Receiving;
    }

    CaptureState state = CaptureState::Idle;
    qint64 count = 0;
    quint32 quiet = 0;
    bool arrived = false;
    QByteArray kept;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Report report;
    CapturePoll poll(report, QuietTicks);
    CaptureModel model;
    poll.start();
    model.start();
    int starts = 1;
    int endings = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t op = data[i];
        if (op <= 0xe0) {
            const int bytes = op == 0xe0 ? 1080 : op;
            QByteArray arriving(bytes, '\0');
            for (int b = 0; b < bytes; ++b)
                arriving[b] = char(i * 31 + b);
            poll.receive(arriving);
            model.receive(arriving);
        } else if (op < 0xff) {
            const int progressed = report.progressed;
            const bool wasRunning = poll.running();
            const bool receiving = model.tick();
            poll.tick();
            check(poll.state() == model.state);
            check((report.progressed == progressed + 1) == receiving);
            if (receiving)
                check(report.lastProgress == model.count);
            if (wasRunning && !poll.running())
                ++endings;
            check(report.ended == endings);
            if (model.state == CaptureState::Complete) {
                check(poll.screenPrint() == model.kept);
                poll.start();
                model.start();
                ++starts;
            }
        } else {
            poll.start();
            model.start();
            ++starts;
        }
        check(report.started == starts);
        check(poll.capturing() == (model.state == CaptureState::Receiving));
        check(poll.byteCount() == model.count);
        QByteArray screen = model.kept;
        screen.resize(1080, '\0');
        check(poll.screenPrint() == screen);
    }
    return 0;
}
