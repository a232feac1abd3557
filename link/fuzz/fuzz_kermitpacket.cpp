// SPDX-License-Identifier: MIT
// The Kermit packet reader, block checks and DATA decoder fed the bytes of
// a line. The first input byte chooses the block check (bits 0-1: 1, 1, 2,
// 3), the 8th-bit prefix (bit 2), the repeat prefix (bit 3) and parity
// stripping (bit 4); the rest is the line. A model of its own, working on
// the whole line by index with a bitwise CRC and a decoder of explicit
// states, must find the same packets, agree on every check and decode the
// same bytes; what decodes must encode back to printable text that decodes
// the same.
#include "kermitpacket.h"

#include <QList>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool isMark(quint8 byte)
{
    return (byte & 0x7f) == 1;
}

// The bodies (LEN to CHECK) of the packets on the line.
QList<QByteArray> modelFrames(const QByteArray &line)
{
    QList<QByteArray> frames;
    qsizetype i = 0;
    while (i < line.size()) {
        if (!isMark(quint8(line.at(i)))) {
            ++i;
            continue;
        }
        // A mark: LEN follows, then LEN characters with no mark among them.
        const qsizetype lenAt = i + 1;
        if (lenAt >= line.size())
            break;
        if (isMark(quint8(line.at(lenAt)))) {
            i = lenAt;
            continue;
        }
        const int length = (quint8(line.at(lenAt)) & 0x7f) - 32;
        if (length < 3 || length > 95) {
            i = lenAt + 1;
            continue;
        }
        qsizetype end = lenAt + 1;
        bool cut = false;
        while (end < line.size() && end <= lenAt + length) {
            if (isMark(quint8(line.at(end)))) {
                cut = true;
                break;
            }
            ++end;
        }
        if (cut) {
            i = end;
            continue;
        }
        if (end <= lenAt + length)
            break; // the line ends inside the packet
        frames << line.mid(lenAt, length + 1);
        i = end;
    }
    return frames;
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

QByteArray modelCheck(const QByteArray &bytes, int type)
{
    if (type == 3) {
        const quint16 crc = bitwiseCrc(bytes);
        QByteArray chars;
        chars += char(32 + (crc >> 12));
        chars += char(32 + ((crc >> 6) & 63));
        chars += char(32 + (crc & 63));
        return chars;
    }
    unsigned sum = 0;
    for (char c : bytes)
        sum += quint8(c);
    if (type == 2) {
        QByteArray chars;
        chars += char(32 + ((sum >> 6) & 63));
        chars += char(32 + (sum & 63));
        return chars;
    }
    return QByteArray(1, char(32 + ((sum + (sum >> 6 & 3)) & 63)));
}

std::optional<KermitPacket> modelVerify(QByteArray body, int type, bool strip)
{
    if (strip) {
        for (char &c : body)
            c = char(c & 0x7f);
    }
    const int checkChars = type == 1 ? 1 : type;
    // LEN, SEQ, TYPE and the check at least; LEN counts what follows it.
    if (body.size() < 3 + checkChars || quint8(body.at(0)) - 32 != body.size() - 1)
        return std::nullopt;
    const QByteArray checked = body.left(body.size() - checkChars);
    if (modelCheck(checked, type) != body.right(checkChars))
        return std::nullopt;
    const int seq = quint8(body.at(1)) - 32;
    if (seq < 0 || seq > 63)
        return std::nullopt;
    return KermitPacket{body.at(2), seq, checked.mid(3)};
}

// A decoder of explicit states, one character at a time.
std::optional<QByteArray> modelDecode(const QByteArray &data, const KermitQuoting &q)
{
    enum class State { Plain, Count, AfterRepeat, AfterBin, AfterCtl };
    State state = State::Plain;
    int count = 1;
    int high = 0;
    QByteArray out;
    for (char c : data) {
        switch (state) {
        case State::Plain:
            count = 1;
            high = 0;
            if (q.rept && c == q.rept)
                state = State::Count;
            else if (q.qbin && c == q.qbin)
                state = State::AfterBin;
            else if (c == q.qctl)
                state = State::AfterCtl;
            else
                out += c;
            break;
        case State::Count:
            count = quint8(c) - 32;
            if (count < 0 || count > 94)
                return std::nullopt;
            state = State::AfterRepeat;
            break;
        case State::AfterRepeat:
            if (q.qbin && c == q.qbin) {
                state = State::AfterBin;
            } else if (c == q.qctl) {
                state = State::AfterCtl;
            } else {
                out += QByteArray(count, c);
                state = State::Plain;
            }
            break;
        case State::AfterBin:
            high = 0x80;
            if (c == q.qctl) {
                state = State::AfterCtl;
            } else {
                out += QByteArray(count, char(quint8(c) | 0x80));
                state = State::Plain;
            }
            break;
        case State::AfterCtl: {
            const int low = quint8(c) & 0x7f;
            const char value = (low >= 0x3f && low <= 0x5f) ? char(quint8(c) ^ 0x40) : c;
            out += QByteArray(count, char(quint8(value) | high));
            state = State::Plain;
            break;
        }
        }
    }
    if (state != State::Plain)
        return std::nullopt;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int checkType = std::max(1, int(data[0] & 3));
    KermitQuoting quoting;
    quoting.qbin = (data[0] & 4) ? '&' : 0;
    quoting.rept = (data[0] & 8) ? '~' : 0;
    const bool strip = (data[0] & 16) != 0;
    const QByteArray line(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    KermitFrameReader reader;
    QList<QByteArray> frames;
    for (char byte : line) {
        if (std::optional<KermitFrame> frame = reader.take(byte))
            frames << frame->body;
    }
    check(frames == modelFrames(line));

    for (const QByteArray &body : frames) {
        const std::optional<KermitPacket> packet = KermitFrame{body}.verify(checkType, strip);
        const std::optional<KermitPacket> model = modelVerify(body, checkType, strip);
        check(packet.has_value() == model.has_value());
        if (!packet)
            continue;
        check(*packet == *model);
        // The packet written again is the same text (the 8th bits aside
        // when they were stripped).
        QByteArray again = encodePacket(*packet, checkType).sliced(1);
        again.chop(1);
        if (!strip)
            check(again == body);

        const std::optional<QByteArray> decoded = decodeData(packet->data, quoting);
        check(decoded == modelDecode(packet->data, quoting));
        if (!decoded)
            continue;
        const QByteArray encoded = encodeAll(*decoded, quoting);
        for (char c : encoded) {
            check((quint8(c) & 0x7f) >= 32 && (quint8(c) & 0x7f) < 127);
            check(!quoting.qbin || quint8(c) < 128);
        }
        check(decodeData(encoded, quoting) == decoded);
    }
    return 0;
}
