// SPDX-License-Identifier: MIT
#include "kermitpacket.h"

#include <utility>

// Carries Kermit packets to and from the bytes on the line. Going out, encodeData() turns raw
// bytes into prefixed text that fits a data field, and encodePacket() puts the mark, length,
// number, type and check around it. Coming in, KermitFrameReader gathers a frame by its length
// alone, KermitFrame::verify() checks it and takes it apart, and decodeData() undoes the prefixes.
// Both ends must use the same check type and quoting.
quint16 kermitCrc(QByteArrayView bytes)
{
    quint16 crc = 0;
    for (char byte : bytes) {
        const quint16 c = quint8(byte);
        // Four bits at a time, low nibble first.
        quint16 q = (crc ^ c) & 15;
        // The octal factor has bits 0, 7 and 12 set, so it copies the nibble to three places; 15
        // times it is 63375, which still fits 16 bits.
        crc = quint16((crc >> 4) ^ (q * 010201));
        q = (crc ^ (c >> 4)) & 15;
        crc = quint16((crc >> 4) ^ (q * 010201));
    }
    return crc;
}

QByteArray kermitCheck(QByteArrayView bytes, int checkType)
{
    if (checkType == 3) {
        const quint16 crc = kermitCrc(bytes);
        QByteArray check;
        // Sixteen bits go out as 4, 6 and 6, as one printable character carries six.
        check += tochar((crc >> 12) & 15);
        check += tochar((crc >> 6) & 63);
        check += tochar(crc & 63);
        return check;
    }
    unsigned sum = 0;
    for (char byte : bytes)
        sum += quint8(byte);
    if (checkType == 2) {
        QByteArray check;
        check += tochar((sum >> 6) & 63);
        check += tochar(sum & 63);
        return check;
    }
    // The sum's top two bits are folded into the low six: 197 gives 197 + 3 = 200, and 200 & 63 is
    // 8.
    return QByteArray(1, tochar(int((sum + ((sum & 192) >> 6)) & 63)));
}

QByteArray encodePacket(const KermitPacket &packet, int checkType, char eol, int npad, char padc)
{
    QByteArray body;
    // The length counts what follows it: five data bytes with a one-character check give 5 + 2 + 1
    // = 8. It must fit one printable character, so the caller keeps the data short enough.
    body += tochar(int(packet.data.size()) + 2 + checkLength(checkType));
    body += tochar(packet.seq & 63);
    body += packet.type;
    body += packet.data;
    QByteArray bytes(npad, padc);
    bytes += KermitMark;
    bytes += body;
    bytes += kermitCheck(body, checkType);
    bytes += eol;
    return bytes;
}

std::optional<KermitPacket> KermitFrame::verify(int checkType, bool stripParity) const
{
    QByteArray chars = body;
    // Parity sits on the length and check characters too, so it has to go before anything is
    // compared.
    if (stripParity) {
        for (char &c : chars)
            c = char(quint8(c) & 0x7f);
    }
    const int checkChars = checkLength(checkType);
    // Length, number and type must be there besides the check, or the fixed positions read below
    // would lie outside the frame.
    if (chars.size() < 3 + checkChars || unchar(chars.at(0)) != chars.size() - 1)
        return std::nullopt;
    const qsizetype checked = chars.size() - checkChars;
    if (kermitCheck(QByteArrayView(chars).first(checked), checkType) != chars.sliced(checked))
        return std::nullopt;
    const int seq = unchar(chars.at(1));
    if (seq < 0 || seq > 63)
        return std::nullopt;
    KermitPacket packet;
    packet.seq = seq;
    packet.type = chars.at(2);
    packet.data = chars.sliced(3, checked - 3);
    return packet;
}

bool KermitFrame::hasEighthBits() const
{
    for (char c : body) {
        if (quint8(c) & 0x80)
            return true;
    }
    return false;
}

std::optional<KermitFrame> KermitFrameReader::take(char byte)
{
    // A mark restarts the frame even in the middle of one, so a packet that lost bytes can't
    // swallow the next.
    if ((quint8(byte) & 0x7f) == KermitMark) {
        m_body.clear();
        m_wanted = 0;
        m_inPacket = true;
        return std::nullopt;
    }
    if (!m_inPacket)
        return std::nullopt;
    if (m_body.isEmpty()) {
        const int length = unchar(char(quint8(byte) & 0x7f));
        if (length < 3 || length > KermitLongestTaken) {
            m_inPacket = false;
            return std::nullopt;
        }
        m_wanted = length;
        m_body.reserve(length + 1);
        // Kept as it came, eighth bit included; verify() decides whether to strip it.
        m_body += byte;
        return std::nullopt;
    }
    m_body += byte;
    if (--m_wanted > 0)
        return std::nullopt;
    m_inPacket = false;
    KermitFrame frame{std::exchange(m_body, QByteArray())};
    return frame;
}

void KermitFrameReader::reset()
{
    m_body.clear();
    m_wanted = 0;
    m_inPacket = false;
}

namespace {

bool isControl(quint8 byte)
{
    const quint8 low = byte & 0x7f;
    return low < 32 || low == 127;
}

// One byte as a prefixed sequence, without repeat.
QByteArray encodeByte(quint8 byte, const KermitQuoting &quoting)
{
    QByteArray out;
    // The eighth-bit prefix comes before the control prefix, the order decodeData() expects: with
    // & and # as prefixes, 0x8D becomes &#M.
    if (quoting.qbin && (byte & 0x80)) {
        out += quoting.qbin;
        byte &= 0x7f;
    }
    const char low = char(byte & 0x7f);
    if (isControl(byte)) {
        out += quoting.qctl;
        out += ctl(char(byte));
    } else if (low == quoting.qctl || (quoting.qbin && low == quoting.qbin)
               || (quoting.rept && low == quoting.rept)) {
        out += quoting.qctl;
        out += char(byte);
    } else {
        out += char(byte);
    }
    return out;
}

} // namespace

// Stops before the first sequence that would overrun room, so none is split between packets; the
// caller goes on from taken. With ~ as the repeat prefix, AAAAA becomes ~%A and counts as five
// bytes taken.
QByteArray encodeData(QByteArrayView bytes, const KermitQuoting &quoting, int room, qsizetype &taken)
{
    QByteArray out;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const quint8 byte = quint8(bytes.at(i));
        qsizetype run = 1;
        if (quoting.rept) {
            while (i + run < bytes.size() && run < KermitMaxLength && quint8(bytes.at(i + run)) == byte)
                ++run;
        }
        const QByteArray one = encodeByte(byte, quoting);
        QByteArray piece;
        qsizetype count = 1;
        // A repeat sequence pays from three copies on, or from two when
        // the byte itself takes a prefix.
        if (run >= 3 || (run == 2 && one.size() > 1)) {
            piece += quoting.rept;
            piece += tochar(int(run));
            piece += one;
            count = run;
        } else {
            piece = one;
        }
        if (out.size() + piece.size() > room)
            break;
        out += piece;
        i += count;
    }
    taken = i;
    return out;
}

QByteArray encodeAll(QByteArrayView bytes, const KermitQuoting &quoting)
{
    qsizetype taken = 0;
    // Five characters a byte is ample: a lone byte takes three at most, and a repeat sequence of
    // up to five covers at least two bytes.
    return encodeData(bytes, quoting, int(bytes.size()) * 5 + 5, taken);
}

// Peels off repeat, eighth-bit and control prefixes in that order, and gives nothing at all if the
// data ends inside a sequence.
std::optional<QByteArray> decodeData(QByteArrayView data, const KermitQuoting &quoting)
{
    QByteArray out;
    out.reserve(data.size());
    qsizetype i = 0;
    while (i < data.size()) {
        char c = data.at(i++);
        int count = 1;
        if (quoting.rept && c == quoting.rept) {
            if (i >= data.size())
                return std::nullopt;
            count = unchar(data.at(i++));
            if (count < 0 || count > KermitMaxLength || i >= data.size())
                return std::nullopt;
            c = data.at(i++);
        }
        quint8 high = 0;
        if (quoting.qbin && c == quoting.qbin) {
            if (i >= data.size())
                return std::nullopt;
            high = 0x80;
            c = data.at(i++);
        }
        if (c == quoting.qctl) {
            if (i >= data.size())
                return std::nullopt;
            c = data.at(i++);
            // Tested without the eighth bit, so a control byte sent with it set is turned back
            // too. M becomes a carriage return, while a doubled # stays #.
            const quint8 low = quint8(c) & 0x7f;
            // Only the letters of the control range are turned back; any
            // other character after the prefix stands for itself.
            if ((low >= 63 && low <= 95))
                c = ctl(c);
        }
        out.append(count, char(quint8(c) | high));
    }
    return out;
}
