// The XModem receiver fed a script of sender bytes, ticks and clicks, and
// what it keeps decoded as a calculator object. Each input byte is a byte
// from the sender (0x00-0xef, or 0xff and the byte after it), a good frame
// of the block now due or of the block before (0xf0, 0xf1), one tick
// (0xf2), ReceiveBlockTicks ticks (0xf3), Abort (0xf4), the line lost
// (0xf5) or a new start (0xf6). The receiver must only write NAK, ACK or
// two CANs, nothing after an end, report each end once, keep whole blocks
// within its limit, and keep data only after a success.
#include "receivedobject.h"
#include "xmodemreceiver.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

class ScriptRig : public XModemLine, public TransferReport
{
public:
    void writeBytes(const QByteArray &bytes) override
    {
        check(receiver.running() || bytes == QByteArray(2, Can));
        check(bytes == QByteArray(1, Nak) || bytes == QByteArray(1, Ack) || bytes == QByteArray(2, Can));
    }
    int readBytes(char *, int) override { return 0; }
    void progress(quint32 blocks, qint64 bytes) override
    {
        check(bytes == qint64(blocks) * XModemDataBytes);
        check(bytes <= ReceiveLimitBytes);
        check(blocks == lastBlocks + 1);
        lastBlocks = blocks;
    }
    void transferStarted() override { check(receiver.state() == XModemReceiveState::WaitFirstBlock); }
    void transferEnded(const TransferOutcome &outcome) override
    {
        check(!endedOnce);
        check(!receiver.running());
        check(receiver.finished());
        check(outcome.result == receiver.outcome().result);
        endedOnce = true;
    }

    void start()
    {
        endedOnce = false;
        lastBlocks = 0;
        receiver.start();
    }

    XModemReceiver receiver{*this, *this};
    quint32 lastBlocks = 0;
    bool endedOnce = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ScriptRig rig;
    rig.start();
    for (size_t i = 0; i < size; ++i) {
        const uint8_t op = data[i];
        if (op < 0xf0 || (op == 0xff && i + 1 < size)) {
            const char byte = char(op == 0xff ? data[++i] : op);
            rig.receiver.receive(QByteArrayView(&byte, 1));
        } else if (op == 0xf0 || op == 0xf1) {
            const quint32 number = rig.receiver.blockCount() + (op == 0xf0 ? 1 : 0);
            rig.receiver.receive(
                xmodemFrame(QByteArray(XModemDataBytes, char(i)), 1)
                    .replace(1, 2, QByteArray(1, char(number & 0xff)) + char(255 - (number & 0xff))));
        } else if (op == 0xf2) {
            rig.receiver.tick();
        } else if (op == 0xf3) {
            for (int t = 0; t < ReceiveBlockTicks; ++t)
                rig.receiver.tick();
        } else if (op == 0xf4) {
            rig.receiver.abort();
        } else if (op == 0xf5) {
            rig.receiver.lineLost();
        } else if (op == 0xf6) {
            rig.start();
        }
        const QByteArray &kept = rig.receiver.data();
        check(kept.size() % XModemDataBytes == 0 && kept.size() <= ReceiveLimitBytes);
        check(kept.isEmpty() || rig.receiver.state() == XModemReceiveState::Received
              || rig.receiver.running());
        check(rig.receiver.finished() == rig.endedOnce);
    }
    if (rig.receiver.state() == XModemReceiveState::Received) {
        const ReceivedObject object = decodeReceivedObject(rig.receiver.data());
        check(!object.incomplete);
        check(!describeReceivedObject(object).isEmpty());
        check(!object.isString || qint64(object.text.size()) + 13 <= object.size);
        (void)receivedEditorText(object);
        const ReceivedOpening opening = receivedOpening(rig.receiver.data());
        check(opening.opensWindow
                  ? opening.text.size() <= MaxDocumentBytes && !opening.text.contains('\0')
                  : !opening.question.isEmpty());
    }
    return 0;
}
