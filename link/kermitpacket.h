// SPDX-License-Identifier: MIT
#ifndef TARVIK_KERMITPACKET_H
#define TARVIK_KERMITPACKET_H

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

// The Kermit packet as the calculator and host Kermits exchange it: MARK
// (SOH), LEN, SEQ, TYPE, DATA, CHECK, then the receiver's end-of-line
// character. LEN, SEQ and the numbers of the send-init are small numbers
// carried as printable characters (tochar). Short packets only: LEN is at
// most 94, as the calculator has no long packets.

inline constexpr char KermitMark = '\x01';
inline constexpr int KermitMaxLength = 94; // the largest LEN of a short packet
// The largest LEN taken: C-Kermit, asked for 94, sends 95 (DEL as LEN)
// with the 3-character check.
inline constexpr int KermitLongestTaken = 95;

inline constexpr char tochar(int x)
{
    return char(x + 32);
}
inline constexpr int unchar(char c)
{
    return int(quint8(c)) - 32;
}
// Turns a control character into a printable one and back.
inline constexpr char ctl(char c)
{
    return char(quint8(c) ^ 64);
}

// The number of characters a block check of type 1, 2 or 3 takes.
inline constexpr int checkLength(int checkType)
{
    return checkType == 2 ? 2 : checkType == 3 ? 3 : 1;
}

// The CRC-CCITT as Kermit computes it: reflected, polynomial 0x8408,
// starting from 0.
quint16 kermitCrc(QByteArrayView bytes);

// The block check of type 1, 2 or 3 over the characters from LEN through
// the last DATA character, as printable characters.
QByteArray kermitCheck(QByteArrayView bytes, int checkType);

struct KermitPacket
{
    char type = 0;   // 'S', 'F', 'D', 'Y', ...
    int seq = 0;     // 0-63
    QByteArray data; // encoded as it travels (prefixes in place)
    bool operator==(const KermitPacket &other) const
    {
        return type == other.type && seq == other.seq && data == other.data;
    }
};

// The packet on the line: MARK to CHECK with the given block check, then
// the padding is put in front (npad copies of padc) and eol after it.
QByteArray encodePacket(const KermitPacket &packet, int checkType, char eol = '\r', int npad = 0,
                        char padc = '\0');

// A packet as it came off the line, before its check was verified: the
// characters from LEN through CHECK.
struct KermitFrame
{
    QByteArray body;

    // The packet when the body is a whole packet with a good block check of
    // the given type; with stripParity the 8th bit of every character is
    // cleared first (a peer on a line with parity).
    std::optional<KermitPacket> verify(int checkType, bool stripParity = false) const;
    // The sequence and type characters, unverified (for deciding which
    // block check an answer came with).
    char typeUnverified() const { return body.size() > 2 ? body.at(2) : '\0'; }
    bool hasEighthBits() const;
};

// Collects packets out of the bytes of the line: anything before a MARK is
// noise, a MARK inside a packet starts a new one (the mark is always
// prefixed inside a packet, so one there means that bytes were lost), and a
// LEN outside 3-95 is no packet at all.
class KermitFrameReader
{
public:
    // Takes one byte; a frame when it completed one (good or not).
    std::optional<KermitFrame> take(char byte);
    // Forgets a packet under way.
    void reset();
    bool inPacket() const { return m_inPacket; }

private:
    QByteArray m_body;
    int m_wanted = 0; // characters still due after LEN, CHECK included
    bool m_inPacket = false;
};

// How the DATA field of a packet is encoded, from what both sides agreed.
struct KermitQuoting
{
    char qctl = '#'; // control prefix
    char qbin = 0;   // 8th-bit prefix, 0 when not in use
    char rept = 0;   // repeat prefix, 0 when not in use
};

// Encodes bytes from the start of `bytes` into at most `room` characters
// of DATA, never splitting a prefixed sequence; `taken` says how many
// bytes went in. Every control character is prefixed (0-31, 127, and the
// same with the 8th bit set).
QByteArray encodeData(QByteArrayView bytes, const KermitQuoting &quoting, int room, qsizetype &taken);
// All of `bytes` encoded, for a file name or an error text.
QByteArray encodeAll(QByteArrayView bytes, const KermitQuoting &quoting);

// The bytes a DATA field stands for; nothing when a prefix has nothing
// after it or a repeat count is out of range.
std::optional<QByteArray> decodeData(QByteArrayView data, const KermitQuoting &quoting);

// Whether c may serve as an 8th-bit or repeat prefix: the printable
// characters outside the range of the control-quoted ones.
inline constexpr bool isPrefixCharacter(char c)
{
    return (c >= 33 && c <= 62) || (c >= 96 && c <= 126);
}

#endif
