// SPDX-License-Identifier: MIT
#include "kermitpacket.h"

#include <QTest>

#include <random>

Q_DECLARE_METATYPE(KermitQuoting)

class TestKermitPacket : public QObject
{
    Q_OBJECT
private slots:
    void crcOfKnownText();
    void blockChecks_data();
    void blockChecks();
    void packetOnTheLine_data();
    void packetOnTheLine();
    void verifyTakesGoodAndRefusesDamaged();
    void verifyRefusesBodyShorterThanItsCheck();
    void verifyStripsParity();
    void readerFindsPacketsInNoise();
    void readerRestartsAtMarkInsidePacket();
    void readerSkipsImpossibleLength();
    void readerTakesLength95();
    void encodedBytes_data();
    void encodedBytes();
    void roomIsNeverExceededNorSequenceSplit_data();
    void roomIsNeverExceededNorSequenceSplit();
    void roundTripOfEveryByte_data();
    void roundTripOfEveryByte();
    void damagedDataIsRefused_data();
    void damagedDataIsRefused();
};

void TestKermitPacket::crcOfKnownText()
{
    // The standard check value of the CRC-CCITT in Kermit's form.
    QCOMPARE(kermitCrc("123456789"), quint16(0x2189));
    QCOMPARE(kermitCrc(""), quint16(0));
}

void TestKermitPacket::blockChecks_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("check");
    // "# N" is LEN, SEQ and TYPE of a NAK for packet 0: the sum is 145.
    QTest::newRow("type 1, NAK 0") << QByteArray("# N") << 1 << QByteArray("3");
    QTest::newRow("type 2, NAK 0") << QByteArray("# N") << 2 << QByteArray("\"1");
    // CRC 0x2189: 2, 6 and 9 as characters.
    QTest::newRow("type 3, 123456789") << QByteArray("123456789") << 3 << QByteArray("\"&)");
    // The single character folds bits 6 and 7 of the sum into the low six:
    // (192 + 3) mod 64 is 3.
    QTest::newRow("type 1, high bits folded") << QByteArray("\xc0") << 1 << QByteArray("#");
    QTest::newRow("type 2, high bits kept") << QByteArray("\xc0") << 2 << QByteArray("# ");
    // 20 * 250 = 5000: its low twelve bits are 14 * 64 + 8.
    QTest::newRow("type 2, twelve bits") << QByteArray(20, '\xfa') << 2 << QByteArray(".(");
}

void TestKermitPacket::blockChecks()
{
    QFETCH(QByteArray, text);
    QFETCH(int, type);
    QFETCH(QByteArray, check);
    QCOMPARE(kermitCheck(text, type), check);
}

void TestKermitPacket::packetOnTheLine_data()
{
    QTest::addColumn<char>("type");
    QTest::addColumn<int>("seq");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("check");
    QTest::addColumn<int>("npad");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("NAK 0") << 'N' << 0 << QByteArray() << 1 << 0 << QByteArray("\x01# N3\r");
    // The calculator's send-init.
    QTest::newRow("send-init") << 'S' << 0 << QByteArray("~* @-#Y3") << 1 << 0
                               << QByteArray("\x01+ S~* @-#Y3") + kermitCheck("+ S~* @-#Y3", 1) + '\r';
    QTest::newRow("ACK 5, check 3")
        << 'Y' << 5 << QByteArray() << 3 << 0 << QByteArray("\x01%%Y") + kermitCheck("%%Y", 3) + '\r';
    QTest::newRow("sequence 64 wraps") << 'N' << 64 << QByteArray() << 1 << 0 << QByteArray("\x01# N3\r");
    QTest::newRow("padding") << 'N' << 0 << QByteArray() << 1 << 2 << QByteArray("@@\x01# N3\r");
}

void TestKermitPacket::packetOnTheLine()
{
    QFETCH(char, type);
    QFETCH(int, seq);
    QFETCH(QByteArray, data);
    QFETCH(int, check);
    QFETCH(int, npad);
    QFETCH(QByteArray, bytes);
    QCOMPARE(encodePacket(KermitPacket{type, seq, data}, check, '\r', npad, '@'), bytes);
}

void TestKermitPacket::verifyTakesGoodAndRefusesDamaged()
{
    const KermitPacket packet{'D', 17, "Hello #M#J"};
    for (int check = 1; check <= 3; ++check) {
        const QByteArray bytes = encodePacket(packet, check);
        // MARK and EOL are not part of the body.
        KermitFrame frame{bytes.sliced(1, bytes.size() - 2)};
        QCOMPARE(frame.verify(check), std::optional<KermitPacket>(packet));
        for (int at = 0; at < frame.body.size(); ++at) {
            KermitFrame damaged = frame;
            damaged.body[at] = char(damaged.body.at(at) ^ 0x04);
            QVERIFY2(!damaged.verify(check),
                     qPrintable(QStringLiteral("check %1 at %2").arg(check).arg(at)));
        }
    }
}

void TestKermitPacket::verifyRefusesBodyShorterThanItsCheck()
{
    // LEN 4 leaves no room for a type and a 3-character check.
    QVERIFY(!KermitFrame{"$ Y12"}.verify(3));
    QVERIFY(!KermitFrame{"\" Y"}.verify(1));
    QCOMPARE(KermitFrame{"# Y>"}.verify(1)->type, 'Y');
}

void TestKermitPacket::verifyStripsParity()
{
    const QByteArray bytes = encodePacket(KermitPacket{'S', 0, "~* @-#&3"}, 1);
    KermitFrame frame{bytes.sliced(1, bytes.size() - 2)};
    // Even parity on a 7-bit line sets the 8th bit of the characters with
    // an odd number of ones.
    for (char &c : frame.body) {
        if (qPopulationCount(quint8(c)) % 2)
            c = char(quint8(c) | 0x80);
    }
    QVERIFY(frame.hasEighthBits());
    QVERIFY(!frame.verify(1));
    QCOMPARE(frame.verify(1, true)->data, QByteArray("~* @-#&3"));
}

void TestKermitPacket::readerFindsPacketsInNoise()
{
    const QByteArray one = encodePacket(KermitPacket{'Y', 1, {}}, 3);
    const QByteArray two = encodePacket(KermitPacket{'D', 2, "abc"}, 3);
    const QByteArray line = "noise\r\n" + one + "\x00\xff" + two;
    KermitFrameReader reader;
    QList<KermitFrame> frames;
    for (char byte : line) {
        if (auto frame = reader.take(byte))
            frames << *frame;
    }
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames.at(0).verify(3)->type, 'Y');
    QCOMPARE(frames.at(1).verify(3)->data, QByteArray("abc"));
}

void TestKermitPacket::readerRestartsAtMarkInsidePacket()
{
    const QByteArray cut = encodePacket(KermitPacket{'D', 2, "abcdefgh"}, 1).first(6);
    const QByteArray whole = encodePacket(KermitPacket{'D', 2, "xyz"}, 1);
    KermitFrameReader reader;
    QList<KermitFrame> frames;
    for (char byte : cut + whole) {
        if (auto frame = reader.take(byte))
            frames << *frame;
    }
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.at(0).verify(1)->data, QByteArray("xyz"));
}

void TestKermitPacket::readerSkipsImpossibleLength()
{
    KermitFrameReader reader;
    // LEN 2 and LEN -32 (a NUL, or 0x80 on a line with parity) are no
    // packets; what follows is no packet either.
    for (char byte : QByteArray("\x01\"  N3\x01\x80  N3"))
        QVERIFY(!reader.take(byte));
    QVERIFY(!reader.inPacket());
}

void TestKermitPacket::readerTakesLength95()
{
    // C-Kermit asked for 94 sends 95 with the 3-character check.
    const KermitPacket packet{'D', 2, QByteArray(90, 'a')};
    const QByteArray bytes = encodePacket(packet, 3);
    QCOMPARE(bytes.at(1), '\x7f');
    KermitFrameReader reader;
    std::optional<KermitFrame> frame;
    for (char byte : bytes) {
        if (auto taken = reader.take(byte))
            frame = taken;
    }
    QVERIFY(frame);
    QCOMPARE(frame->verify(3), std::optional<KermitPacket>(packet));
}

void TestKermitPacket::encodedBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<KermitQuoting>("quoting");
    QTest::addColumn<QByteArray>("encoded");
    const KermitQuoting plain{'#', 0, 0};
    const KermitQuoting all{'#', '&', '~'};
    QTest::newRow("printable") << QByteArray("AB c") << plain << QByteArray("AB c");
    QTest::newRow("CR LF") << QByteArray("\r\n") << plain << QByteArray("#M#J");
    QTest::newRow("NUL, DEL") << QByteArray("\x00\x7f", 2) << plain << QByteArray("#@#?");
    QTest::newRow("the prefix itself") << QByteArray("#") << plain << QByteArray("##");
    QTest::newRow("8th-bit and repeat prefixes unused") << QByteArray("&~") << plain << QByteArray("&~");
    QTest::newRow("8th-bit and repeat prefixes used") << QByteArray("&~") << all << QByteArray("#&#~");
    QTest::newRow("high controls, 8-bit line")
        << QByteArray("\x80\x8d\xff") << plain << QByteArray("#\xc0#\xcd#\xbf");
    QTest::newRow("high printable, 8-bit line")
        << QByteArray("\xa0\xe9") << plain << QByteArray("\xa0\xe9");
    QTest::newRow("high bytes, 8th-bit prefix")
        << QByteArray("\xe9\x8d\xa3") << all << QByteArray("&i&#M&##");
    QTest::newRow("a run of three") << QByteArray("aaa") << all << QByteArray("~#a");
    QTest::newRow("a run of two plain") << QByteArray("aab") << all << QByteArray("aab");
    QTest::newRow("a run of two prefixed") << QByteArray("\r\r") << all << QByteArray("~\"#M");
    QTest::newRow("a run of 100") << QByteArray(100, ' ') << all << QByteArray("~~ ~& ");
    QTest::newRow("runs without repeats") << QByteArray("aaaa") << plain << QByteArray("aaaa");
}

void TestKermitPacket::encodedBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(KermitQuoting, quoting);
    QFETCH(QByteArray, encoded);
    QCOMPARE(encodeAll(bytes, quoting), encoded);
    QCOMPARE(decodeData(encoded, quoting), std::optional<QByteArray>(bytes));
}

void TestKermitPacket::roomIsNeverExceededNorSequenceSplit_data()
{
    QTest::addColumn<KermitQuoting>("quoting");
    QTest::newRow("control prefix only") << KermitQuoting{'#', 0, 0};
    QTest::newRow("all prefixes") << KermitQuoting{'#', '&', '~'};
}

void TestKermitPacket::roomIsNeverExceededNorSequenceSplit()
{
    QFETCH(KermitQuoting, quoting);
    std::mt19937 random(7);
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += char(random() % 4 == 0 ? 0x8d : random() % 256);
    for (int room : {5, 6, 7, 36, 89}) {
        QByteArray decoded;
        qsizetype pos = 0;
        while (pos < bytes.size()) {
            qsizetype taken = 0;
            const QByteArray part = encodeData(QByteArrayView(bytes).sliced(pos), quoting, room, taken);
            QVERIFY(part.size() <= room);
            QVERIFY(taken > 0);
            // Each part decodes on its own: no sequence is split.
            const std::optional<QByteArray> back = decodeData(part, quoting);
            QVERIFY(back);
            QCOMPARE(back->size(), taken);
            decoded += *back;
            pos += taken;
        }
        QCOMPARE(decoded, bytes);
    }
}

void TestKermitPacket::roundTripOfEveryByte_data()
{
    QTest::addColumn<KermitQuoting>("quoting");
    QTest::newRow("control prefix only") << KermitQuoting{'#', 0, 0};
    QTest::newRow("8th-bit prefix") << KermitQuoting{'#', '&', 0};
    QTest::newRow("repeat prefix") << KermitQuoting{'#', 0, '~'};
    QTest::newRow("all prefixes") << KermitQuoting{'#', '&', '~'};
}

void TestKermitPacket::roundTripOfEveryByte()
{
    QFETCH(KermitQuoting, quoting);
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += QByteArray(i % 5 + 1, char(i));
    const QByteArray encoded = encodeAll(bytes, quoting);
    for (char c : encoded) {
        // What goes on the line is printable, and 7-bit with the 8th-bit prefix.
        QVERIFY((quint8(c) & 0x7f) >= 32 && (quint8(c) & 0x7f) < 127);
        if (quoting.qbin)
            QVERIFY(quint8(c) < 128);
    }
    QCOMPARE(decodeData(encoded, quoting), std::optional<QByteArray>(bytes));
}

void TestKermitPacket::damagedDataIsRefused_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("control prefix at the end") << QByteArray("ab#");
    QTest::newRow("8th-bit prefix at the end") << QByteArray("ab&");
    QTest::newRow("repeat prefix at the end") << QByteArray("ab~");
    QTest::newRow("repeat count at the end") << QByteArray("ab~$");
    QTest::newRow("repeat count out of range") << QByteArray("~\x7f"
                                                             "a");
}

void TestKermitPacket::damagedDataIsRefused()
{
    QFETCH(QByteArray, data);
    QVERIFY(!decodeData(data, KermitQuoting{'#', '&', '~'}));
}

QTEST_GUILESS_MAIN(TestKermitPacket)
#include "tst_kermitpacket.moc"
