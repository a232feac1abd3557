// SPDX-License-Identifier: MIT
// The XModem receiver fed a script of sender bytes, ticks and clicks, and
// what it keeps decoded as a calculator object. Each input byte is a byte
// from the sender (0x00-0xef, or 0xff and the byte after it), a good frame
// of the block now due or of the block before (0xf0, 0xf1), one tick
// (0xf2), ReceiveBlockTicks ticks (0xf3), Abort (0xf4), the line lost
// (0xf5) or a new start (0xf6).
//
// A model of the protocol, written from the rules and not from the
// receiver, predicts for every step what goes on the line (NAK, ACK, two
// CANs or nothing), whether and how the transfer ends (an EOT only once
// the line stays quiet after it, or is repeated), and the data kept;
// the receiver must do exactly that. Besides, it must report each end once,
// report every block taken and keep data only after a success.
#include "receivedobject.h"
#include "xmodemreceiver.h"

#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <optional>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The receiving side of XModem with 128-byte blocks and the 8-bit sum, as
// the rules have it, event by event: what each event writes, and where the
// transfer stands after it.
class ReceiverModel
{
public:
    // What the model expects on the line and in the end.
    QByteArray written;
    std::optional<XModemReceiveState> ending;
    QByteArray kept;
    quint32 blocks = 0;

    void start()
    {
        // Everything is forgotten but what this step wrote so far.
        QByteArray soFar = std::move(written);
        *this = ReceiverModel();
        written = std::move(soFar);
        m_alive = true;
        m_listening = Listening::ForFirstBlock;
        say(Nak);
    }

    void byte(char b)
    {
        if (!m_alive)
            return;
        if (m_frame) {
            m_sinceByte = 0;
            m_frame->append(b);
            if (m_frame->size() == XModemFrameBytes)
                judge(*std::exchange(m_frame, std::nullopt));
            return;
        }
        if (m_draining) {
            // The rest of a damaged frame: only two CANs in a row matter.
            m_sinceByte = 0;
            const bool second = b == Can && m_oneCan;
            m_oneCan = b == Can;
            if (second)
                stop(XModemReceiveState::SenderCancelled, false);
            return;
        }
        if (m_settling) {
            // After an EOT: a second EOT ends the transfer at once; any
            // other byte makes the first one noise, and counts as usual.
            if (b == Eot) {
                endOfTransfer();
                return;
            }
            m_settling = false;
        }
        const bool canBefore = std::exchange(m_oneCan, false);
        switch (b) {
        case Soh:
            m_frame = QByteArray(1, Soh);
            m_sinceByte = 0;
            break;
        case Eot:
            // Only once a block is in; an EOT before can only be stale. It
            // ends the transfer once the line has stayed quiet a while.
            if (m_listening == Listening::ForNextBlock) {
                m_settling = true;
                m_settleTicks = 0;
            }
            break;
        case Can:
            if (canBefore)
                stop(XModemReceiveState::SenderCancelled, false);
            else
                m_oneCan = true;
            break;
        default:
            break; // noise between frames
        }
    }

    void tick()
    {
        if (!m_alive)
            return;
        if (m_settling) {
            if (++m_settleTicks >= ReceiveEotSettleTicks)
                endOfTransfer();
            return;
        }
        if (m_frame) {
            // A frame cut short: after a second of silence it counts as bad.
            if (++m_sinceByte < ReceiveByteTicks)
                return;
            m_frame.reset();
            if (++m_badCopies >= ReceiveTries)
                stop(XModemReceiveState::TooManyErrors, true);
            else
                say(Nak);
            return;
        }
        if (m_draining) {
            if (++m_sinceByte >= ReceiveByteTicks) {
                m_draining = false;
                say(Nak);
            } else if (blocks > 0 && ++m_sinceAnswer >= ReceiveBlockTicks) {
                stop(XModemReceiveState::TimedOut, true);
            }
            return;
        }
        ++m_sinceAnswer;
        if (m_listening == Listening::ForFirstBlock && m_sinceAnswer >= ReceiveNakRepeatTicks)
            say(Nak);
        else if (m_listening == Listening::ForNextBlock && m_sinceAnswer >= ReceiveBlockTicks)
            stop(XModemReceiveState::TimedOut, true);
    }

    void abort()
    {
        if (m_alive)
            stop(XModemReceiveState::Aborted, true);
    }

    void lineLost()
    {
        if (m_alive)
            stop(XModemReceiveState::LineLost, false);
    }

    bool alive() const { return m_alive; }

private:
    enum class Listening { ForFirstBlock, ForNextBlock };

    void judge(const QByteArray &frame)
    {
        const auto at = [&frame](int i) { return quint8(frame.at(i)); };
        const QByteArray data = frame.mid(3, XModemDataBytes);
        const unsigned sum = std::accumulate(data.cbegin(), data.cend(), 0u,
                                             [](unsigned total, char c) { return total + quint8(c); });
        if (at(1) + at(2) != 255 || (sum % 256) != at(XModemFrameBytes - 1)) {
            if (++m_badCopies >= ReceiveTries) {
                stop(XModemReceiveState::TooManyErrors, true);
            } else {
                // Wait for the line to fall quiet, then NAK.
                m_draining = true;
                m_sinceByte = 0;
                m_oneCan = false;
            }
            return;
        }
        // Block numbers count modulo 256: block 256 is numbered 0.
        if (at(1) == (blocks + 1) % 256) {
            if (kept.size() + XModemDataBytes > ReceiveLimitBytes) {
                stop(XModemReceiveState::TooLarge, true);
                return;
            }
            kept += data;
            ++blocks;
            m_badCopies = 0;
            m_listening = Listening::ForNextBlock;
            say(Ack);
        } else if (blocks > 0 && at(1) == blocks % 256) {
            say(Ack); // the block before once more: its ACK was lost
        } else {
            stop(XModemReceiveState::OutOfSequence, true);
        }
    }

    void endOfTransfer()
    {
        // The sender is told either way; an object shorter than its own
        // header says is not a success.
        say(Ack);
        stop(decodeReceivedObject(kept).incomplete ? XModemReceiveState::Incomplete
                                                   : XModemReceiveState::Received,
             false);
    }

    void say(char answer)
    {
        written += answer;
        m_sinceAnswer = 0;
    }

    void stop(XModemReceiveState how, bool tellSender)
    {
        if (tellSender)
            written += QByteArray(2, Can);
        ending = how;
        m_alive = false;
        m_frame.reset();
        m_draining = false;
        m_settling = false;
        if (how != XModemReceiveState::Received)
            kept.clear();
    }

    bool m_alive = false;
    Listening m_listening = Listening::ForFirstBlock;
    std::optional<QByteArray> m_frame; // a frame coming in, SOH first
    bool m_draining = false;           // a bad frame's rest is passing
    bool m_oneCan = false;
    bool m_settling = false; // an EOT came after a block
    int m_settleTicks = 0;
    int m_badCopies = 0;
    int m_sinceAnswer = 0; // ticks
    int m_sinceByte = 0;   // ticks
};

class ScriptRig : public XModemLine, public TransferReport
{
public:
    void writeBytes(const QByteArray &bytes) override
    {
        check(receiver.running() || bytes == QByteArray(2, Can));
        written += bytes;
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
        check(!ending);
        check(!receiver.running());
        check(receiver.finished());
        check(outcome.result == receiver.outcome().result);
        ending = receiver.state();
    }

    void start()
    {
        ending.reset();
        lastBlocks = 0;
        receiver.start();
    }

    XModemReceiver receiver{*this, *this};
    QByteArray written;
    std::optional<XModemReceiveState> ending;
    quint32 lastBlocks = 0;
};

// A good frame numbered `number`, its 128 data bytes all `fill`.
QByteArray goodFrame(quint32 number, char fill)
{
    const quint8 n = quint8(number % 256);
    QByteArray frame;
    frame += Soh;
    frame += char(n);
    frame += char(255 - n);
    frame += QByteArray(XModemDataBytes, fill);
    frame += char((quint8(fill) * XModemDataBytes) % 256);
    return frame;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ScriptRig rig;
    ReceiverModel model;
    rig.start();
    model.start();
    for (size_t i = 0; i <= size; ++i) {
        // The step's bytes: what start() wrote comes before the first op.
        const bool endedBefore = rig.ending.has_value();
        if (i < size) {
            const uint8_t op = data[i];
            if (op < 0xf0 || (op == 0xff && i + 1 < size)) {
                const char byte = char(op == 0xff ? data[++i] : op);
                rig.receiver.receive(QByteArrayView(&byte, 1));
                model.byte(byte);
            } else if (op == 0xf0 || op == 0xf1) {
                const QByteArray frame = goodFrame(model.blocks + (op == 0xf0 ? 1 : 0), char(i));
                rig.receiver.receive(frame);
                for (const char byte : frame)
                    model.byte(byte);
            } else if (op == 0xf2) {
                rig.receiver.tick();
                model.tick();
            } else if (op == 0xf3) {
                for (int t = 0; t < ReceiveBlockTicks; ++t) {
                    rig.receiver.tick();
                    model.tick();
                }
            } else if (op == 0xf4) {
                rig.receiver.abort();
                model.abort();
            } else if (op == 0xf5) {
                rig.receiver.lineLost();
                model.lineLost();
            } else if (op == 0xf6) {
                rig.start();
                model.start();
            }
        }
        check(rig.written == model.written);
        check(rig.ending == model.ending);
        check(rig.receiver.running() == model.alive());
        check(rig.receiver.blockCount() == model.blocks);
        // The whole data where it changed (a block taken, an end), its size
        // everywhere: comparing it all at every step would slow the search.
        check(rig.receiver.data().size() == model.kept.size());
        if (rig.written.contains(Ack) || (rig.ending && !endedBefore) || i == size)
            check(rig.receiver.data() == model.kept);
        check(rig.receiver.finished() == rig.ending.has_value());
        rig.written.clear();
        model.written.clear();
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
