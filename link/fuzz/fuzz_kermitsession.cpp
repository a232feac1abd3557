// SPDX-License-Identifier: MIT
// The Kermit machine fed a script of line bytes, packets, ticks and clicks.
// The first input byte chooses the role (sender, receiver, client) and the
// block check asked for; then each byte is a byte from the line (0x00-0xef,
// or 0xff and the byte after it), a well-formed packet from the peer with the
// sequence number now due and a type and data from the next two bytes
// (0xf0, check 1; 0xf1, the check agreed), one tick (0xf2), 70 ticks (0xf3),
// Cancel (0xf4), the line lost (0xf5) or a step back of the sequence number
// (0xf6, for repeats). The machine must write only whole
// packets, each with a LEN that fits and a good check (verified here with a
// bitwise CRC and sums of its own); nothing after its end but a repeated
// ACK of the end of a transfer; one end report; files only as a receiver,
// within the limit.
#include "kermitsession.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

quint16 bitwiseCrc(const QByteArray &bytes)
{
    quint16 crc = 0;
    for (char c : bytes) {
        quint16 value = quint8(c);
        for (int bit = 0; bit < 8; ++bit) {
            const bool low = ((crc ^ value) & 1) != 0;
            crc >>= 1;
            if (low)
                crc ^= 0x8408;
            value >>= 1;
        }
    }
    return crc;
}

// Whether the body (LEN to CHECK) ends in a good check of some type.
bool goodCheck(const QByteArray &body)
{
    for (int type = 1; type <= 3; ++type) {
        if (body.size() < 3 + type)
            continue;
        const QByteArray checked = body.left(body.size() - type);
        QByteArray expected;
        unsigned sum = 0;
        for (char c : checked)
            sum += quint8(c);
        if (type == 1) {
            expected += char(32 + ((sum + (sum >> 6 & 3)) & 63));
        } else if (type == 2) {
            expected += char(32 + ((sum >> 6) & 63));
            expected += char(32 + (sum & 63));
        } else {
            const quint16 crc = bitwiseCrc(checked);
            expected += char(32 + (crc >> 12));
            expected += char(32 + ((crc >> 6) & 63));
            expected += char(32 + (crc & 63));
        }
        if (body.right(type) == expected)
            return true;
    }
    return false;
}

class ScriptRig : public XModemLine, public KermitReport
{
public:
    void writeBytes(const QByteArray &bytes) override
    {
        // One whole packet a write: the peer's padding, MARK, LEN, the rest,
        // the peer's end of line (a control character).
        // The padding may itself be made of marks: the packet's mark is the
        // one whose LEN reaches the end of line.
        qsizetype mark = -1;
        for (qsizetype i = 0; i + 2 < bytes.size() && mark < 0; ++i) {
            if (bytes.at(i) == KermitMark && i + 1 + (quint8(bytes.at(i + 1)) - 32) + 2 == bytes.size())
                mark = i;
        }
        check(mark >= 0 && bytes.size() - mark >= 6 && quint8(bytes.back()) < 32);
        const QByteArray body = bytes.mid(mark + 1, bytes.size() - mark - 2);
        check(quint8(body.at(0)) - 32 == body.size() - 1);
        check(body.size() - 1 <= KermitMaxLength);
        check(goodCheck(body));
        for (char c : body)
            check(quint8(c & 0x7f) >= 32 && quint8(c & 0x7f) < 127);
        if (!session.running())
            check(session.state() == KermitState::Completed && body.at(2) == 'Y');
    }
    int readBytes(char *, int) override { return 0; }
    void transferStarted() override { endedOnce = false; }
    void progress(quint32, qint64 bytes) override { check(bytes >= 0); }
    void fileStarted(const QByteArray &) override {}
    void fileReceived(const KermitFile &file) override
    {
        check(receiving);
        check(file.data.size() <= KermitFileLimitBytes);
    }
    void transferEnded(const TransferOutcome &) override
    {
        check(!endedOnce);
        check(!session.running());
        endedOnce = true;
    }

    KermitSession session{*this, *this};
    bool endedOnce = false;
    bool receiving = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    ScriptRig rig;
    KermitOptions options;
    options.checkType = 1 + (data[0] >> 2) % 3;
    options.repeatCounts = (data[0] & 0x10) == 0;
    options.eightBitPrefix = (data[0] & 0x20) != 0;
    rig.session.setOptions(options);
    switch (data[0] & 3) {
    case 0:
        rig.session.startSend({KermitFile{"A", QByteArray(300, 'x') + QByteArray(100, '\r')},
                               KermitFile{"B", QByteArray()}});
        break;
    case 1:
        rig.receiving = true;
        rig.session.startReceive();
        break;
    case 2:
        rig.receiving = true;
        rig.session.startGet("NAME");
        break;
    default:
        rig.receiving = true;
        rig.session.startGeneric("D");
        break;
    }
    int seq = 0;
    for (size_t i = 1; i < size; ++i) {
        const uint8_t op = data[i];
        if (op < 0xf0 || (op == 0xff && i + 1 < size)) {
            const char byte = char(op == 0xff ? data[++i] : op);
            rig.session.receive(QByteArrayView(&byte, 1));
        } else if ((op == 0xf0 || op == 0xf1) && i + 2 < size) {
            const char types[] = "SFADZBYNEXRGC";
            const char type = types[data[++i] % 13];
            const uint8_t length = data[++i] % 40;
            QByteArray field;
            for (uint8_t k = 0; k < length && i + 1 < size; ++k)
                field += char(32 + data[++i] % 95);
            const int packetCheck = op == 0xf0 ? 1 : rig.session.checkType();
            rig.session.receive(encodePacket(KermitPacket{type, seq, field}, packetCheck));
            seq = (seq + 1) & 63;
        } else if (op == 0xf2) {
            rig.session.tick();
        } else if (op == 0xf3) {
            for (int t = 0; t < 70; ++t)
                rig.session.tick();
        } else if (op == 0xf4) {
            rig.session.cancel();
        } else if (op == 0xf5) {
            rig.session.lineLost();
        } else if (op == 0xf6) {
            seq = (seq + 63) & 63;
        }
    }
    return 0;
}
