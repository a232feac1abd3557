// SPDX-License-Identifier: MIT
#include "kermitsession.h"

#include <QList>
#include <QTest>

#include <functional>
#include <random>
#include <utility>

namespace {

// One end of the line: what the machine wrote, and what it reported.
struct End : XModemLine, KermitReport
{
    // The object hands itself to the session twice, as the line it writes to and as the report it
    // calls back, so whatever the session does lands in the fields below.
    explicit End(const KermitOptions &options = {}) : session(*this, *this, options) {}

    void writeBytes(const QByteArray &bytes) override { written += bytes; }
    // Input does not come through the line interface here: bytes reach the session by calls to
    // receive(), from feed() or from runWire().
    int readBytes(char *, int) override { return 0; }
    void fileStarted(const QByteArray &name) override { started << name; }
    void progress(quint32 packets, qint64 bytes) override { lastProgress = {packets, bytes}; }
    void fileReceived(const KermitFile &file) override { files << file; }
    void transferStarted() override { ++starts; }
    void transferEnded(const TransferOutcome &outcome) override
    {
        // The state is read inside the callback, so comparing ends with a one-element list proves
        // two things: the session had its final state before it reported, and it reported exactly
        // once.
        ends << session.state();
        outcomes << outcome.result;
    }

    // Taking empties the buffer, so each comparison sees just what was written since the one
    // before. Tests also call it without using the result, to drop packets they don't care about.
    QByteArray takeWritten() { return std::exchange(written, QByteArray()); }
    // The packets written since the last call, read with the given check.
    QList<KermitPacket> takePackets(int check)
    {
        QList<KermitPacket> packets;
        // The reader is new on each call, so a packet must lie whole within the bytes written
        // since the last take.
        KermitFrameReader reader;
        for (char byte : takeWritten()) {
            if (auto frame = reader.take(byte)) {
                // A send-init and its answer carry check 1 even when a stronger check is agreed,
                // so one take can hold both kinds, as in tooLargeIsRefused. The second attempt
                // with check 1 reads those.
                auto packet = frame->verify(check);
                if (!packet)
                    packet = frame->verify(1);
                // An unreadable packet is kept as '?' with sequence number -1 instead of being
                // dropped. It then still counts in the size of the list and matches no packet a
                // test expects.
                packets << packet.value_or(KermitPacket{'?', -1, {}});
            }
        }
        return packets;
    }
    void feed(char type, int seq, const QByteArray &data, int check)
    {
        // The data goes in as it would stand on the line, already quoted: a test that means a
        // carriage return passes "#M". The check must be the one the session expects at that
        // moment, 1 for the send-init exchange and the agreed one afterwards.
        session.receive(encodePacket(KermitPacket{type, seq, data}, check));
    }
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            session.tick();
    }

    // These fields are declared before the session on purpose: members are built in this order and
    // destroyed in reverse, so the buffers that the callbacks fill exist for the session's whole
    // life.
    QByteArray written;
    QList<QByteArray> started;
    QList<KermitFile> files;
    QList<KermitState> ends;
    QList<TransferResult> outcomes;
    int starts = 0;
    QPair<quint32, qint64> lastProgress;
    KermitSession session;
};

// Comparing a take with this one-element list also checks that nothing else was written.
QList<KermitPacket> onePacket(char type, int seq, const QByteArray &data)
{
    return {KermitPacket{type, seq, data}};
}

// What the wire does to the bytes one end writes before the other gets
// them; the count of packets that end has written so far is passed along.
using Fault = std::function<QByteArray(QByteArray bytes, int packetIndex)>;

// Carries the bytes between two ends, with a tick for both whenever the
// line is quiet, until both have ended or maxTicks have passed.
void runWire(End &a, End &b, const Fault &aToB = {}, const Fault &bToA = {}, int maxTicks = 20000)
{
    int aPackets = 0;
    int bPackets = 0;
    int ticks = 0;
    // The loop goes on while either end runs, because the receiver is finished as soon as it has
    // answered the B packet, while the sender still needs that last ACK carried over.
    while ((a.session.running() || b.session.running()) && ticks < maxTicks) {
        bool moved = false;
        if (!a.written.isEmpty()) {
            // The buffer is emptied before the other end gets the bytes, so whatever is written
            // from here on belongs to a later batch. The index given to the fault goes up once per
            // batch taken.
            QByteArray bytes = a.takeWritten();
            if (aToB)
                bytes = aToB(bytes, aPackets++);
            b.session.receive(bytes);
            // Bytes that the fault swallowed count as movement too. The next round finds the line
            // quiet, and then ticks bring on the time-out that repeats the lost packet.
            moved = true;
        }
        if (!b.written.isEmpty()) {
            QByteArray bytes = b.takeWritten();
            if (bToA)
                bytes = bToA(bytes, bPackets++);
            a.session.receive(bytes);
            moved = true;
        }
        if (!moved) {
            // Both clocks advance together, and just in rounds where nothing moved, so a transfer
            // without faults doesn't run into time-outs however long it is.
            a.session.tick();
            b.session.tick();
            ++ticks;
        }
    }
}

QByteArray binaryData(int size, unsigned seed)
{
    // The generator gets a fixed seed, so a failing transfer can be run again with the same data.
    std::mt19937 random(seed);
    QByteArray data;
    for (int i = 0; i < size; ++i) {
        // Runs now and then, for the repeat prefix.
        if (random() % 16 == 0)
            data += QByteArray(int(random() % 120), char(random()));
        // One byte is added on each pass whether or not a run came first, so the data reaches at
        // least the wanted size.
        data += char(random());
    }
    // Runs of up to 119 bytes push the data past the size, so the surplus is cut off here.
    return data.left(size);
}

// The text of a small calculator program as the ASCII form writes it.
const QByteArray ProgramText("%%HP: T(3)A(R)F(.);\r\n\xab 1 2 + \xbb\r\n");

// The calculator's send-init: 94-byte packets, 10 s, no padding, CR, '#',
// 8th-bit prefix if asked, check 3, no repeat prefix.
const QByteArray CalculatorInit("~* @-#Y3");

} // namespace

// The data tables store the options in a QVariant, which needs the type to be known to Qt's
// meta-type system. The macro has to stand outside the namespace and before the first use.
Q_DECLARE_METATYPE(KermitOptions)
Q_DECLARE_METATYPE(KermitState)

class TestKermitSession : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots as tests in the order declared. A slot whose name ends in
    // _data is not a test itself: it fills the table of rows for the slot of the same name without
    // the ending.
    void senderStartsWithSendInit();
    void senderSendsToTheCalculator();
    void receiverTakesFromTheCalculator();
    void transfers_data();
    void transfers();
    void faultyWire_data();
    void faultyWire();
    void parityLine();
    void nakForNextCountsAsAck();
    void staleNakIsNoAnswerToSendInit();
    void repeatedSendInitIsAnsweredAgain();
    void repeatedPacketIsAckedAndTakenOnce();
    void silentPeerEndsAfterTries_data();
    void silentPeerEndsAfterTries();
    void receiverWaitsForTheUser();
    void peerErrorEnds_data();
    void peerErrorEnds();
    void cancelSendsErrorPacket();
    void discardedFileIsNotKept();
    void receiverAsksToSkip();
    void tooLargeIsRefused();
    void lineLostEnds();
    void lostLastAckIsRepeated();
    void clientGet();
    void clientDirectory();
    void clientShortReplyAndFinish();
    void idleServerNakRepeatsCommand();
    void speedFigure();
    void safeFileNames_data();
    void safeFileNames();
};

void TestKermitSession::senderStartsWithSendInit()
{
    // The numbers in the expected packet are written as characters with 32 added: '~' is 126 - 32
    // = 94, '*' is 42 - 32 = 10, and '-' is 45 - 32 = 13, the carriage return.
    End end;
    end.session.startSend({KermitFile{"P", "x"}});
    QCOMPARE(end.session.state(), KermitState::SendInit);
    // 94, 10 s, no padding, CR, '#', 8th-bit prefix if asked, check 3, '~'.
    QCOMPARE(end.takeWritten(), encodePacket(KermitPacket{'S', 0, "~* @-#Y3~"}, 1));
}

void TestKermitSession::senderSendsToTheCalculator()
{
    // One small file takes five packets, S 0, F 1, D 2, Z 3 and B 4, and each one is sent when the
    // ACK of the one before has come in.
    End end;
    end.session.startSend({KermitFile{"Prog", ProgramText}});
    end.takeWritten();
    end.feed('Y', 0, CalculatorInit, 1);
    // The answer to the send-init settles the parameters. From here on packets are built and read
    // with check 3, while the answer itself still came with check 1.
    QCOMPARE(end.session.checkType(), 3);
    QCOMPARE(end.session.peerMaxLength(), 94);
    // No repeat prefix: the calculator offers none.
    QCOMPARE(end.session.sendQuoting().rept, '\0');
    QCOMPARE(end.takeWritten(), encodePacket(KermitPacket{'F', 1, "Prog"}, 3));
    end.feed('Y', 1, {}, 3);
    QCOMPARE(end.started, QList<QByteArray>{"Prog"});
    // Control characters go as '#' and the character with bit 6 flipped: 13 becomes 77, 'M', and
    // 10 becomes 74, 'J'. The bytes 0xab and 0xbb go as they are, since neither side asked for the
    // 8th-bit prefix.
    QCOMPARE(end.takeWritten(),
             encodePacket(KermitPacket{'D', 2, "%%HP: T(3)A(R)F(.);#M#J\xab 1 2 + \xbb#M#J"}, 3));
    end.feed('Y', 2, {}, 3);
    QCOMPARE(end.takeWritten(), encodePacket(KermitPacket{'Z', 3, {}}, 3));
    end.feed('Y', 3, {}, 3);
    QCOMPARE(end.takeWritten(), encodePacket(KermitPacket{'B', 4, {}}, 3));
    end.feed('Y', 4, {}, 3);
    QCOMPARE(end.ends, QList<KermitState>{KermitState::Completed});
    QCOMPARE(end.starts, 1);
    QCOMPARE(end.outcomes, QList<TransferResult>{TransferResult::Success});
    // The count is of file bytes before quoting: 32 here, though the data field on the line is 36
    // characters long.
    QCOMPARE(end.session.byteCount(), ProgramText.size());
    QCOMPARE(end.takeWritten(), QByteArray());
}

void TestKermitSession::receiverTakesFromTheCalculator()
{
    End end;
    end.session.startReceive();
    // Silent until the first time-out: a NAK that waited in the sender's
    // buffer until it started would have it send its send-init twice.
    QCOMPARE(end.takeWritten(), QByteArray());
    // 5000 / 150 is 33 in whole numbers, so this loop gives 32 ticks, or 4.8 s, and nothing may be
    // written yet. The two ticks of the next loop pass the 5 s mark, which is reached on tick 34,
    // at 5.1 s.
    for (int tick = 1; tick < 5000 / 150; ++tick)
        end.session.tick();
    QCOMPARE(end.takeWritten(), QByteArray());
    for (int tick = 0; tick < 2; ++tick)
        end.session.tick();
    // The bytes are the start mark, '#' for a length of 3, a space for sequence number 0, the type
    // and the check. The check: 35 + 32 + 78 = 145, its two top bits add 2, 147 & 63 = 19, and 19
    // + 32 is '3'.
    QCOMPARE(end.takeWritten(), QByteArray("\x01# N3\r"));
    // The sender's first packet has number 0, and the session takes it although it has just sent a
    // NAK for that same number.
    end.feed('S', 0, CalculatorInit, 1);
    // The answer agrees to check 3, asks for no 8th-bit prefix and offers
    // no repeat prefix, with the single-character check.
    QCOMPARE(end.takeWritten(), encodePacket(KermitPacket{'Y', 0, "~* @-#N3 "}, 1));
    end.feed('F', 1, "Prog", 3);
    QCOMPARE(end.takeWritten(), encodePacket(KermitPacket{'Y', 1, {}}, 3));
    // "#@" stands for a zero byte, since '@' is 64 and flipping bit 6 gives 0.
    end.feed('D', 2, "HPHP48-E#@#@", 3);
    QCOMPARE(end.takeWritten(), encodePacket(KermitPacket{'Y', 2, {}}, 3));
    end.feed('Z', 3, {}, 3);
    QCOMPARE(end.takeWritten(), encodePacket(KermitPacket{'Y', 3, {}}, 3));
    // The file is handed over at the Z packet, before the B packet ends the batch.
    QCOMPARE(end.files.size(), 1);
    QCOMPARE(end.files.at(0).name, QByteArray("Prog"));
    // The length is given because the data ends in zero bytes, at which a plain string literal
    // would be cut.
    QCOMPARE(end.files.at(0).data, QByteArray("HPHP48-E\0\0", 10));
    end.feed('B', 4, {}, 3);
    QCOMPARE(end.takeWritten(), encodePacket(KermitPacket{'Y', 4, {}}, 3));
    QCOMPARE(end.ends, QList<KermitState>{KermitState::Completed});
}

void TestKermitSession::transfers_data()
{
    QTest::addColumn<KermitOptions>("senderOptions");
    QTest::addColumn<KermitOptions>("receiverOptions");
    QTest::addColumn<int>("expectedCheck");
    const KermitOptions standard;
    // The four values are the check type, the longest packet, whether repeat counts are offered
    // and whether the 8th-bit prefix is asked for.
    auto with = [](int check, int maxl, bool repeats, bool eighth) {
        KermitOptions o;
        o.checkType = check;
        o.maxPacketLength = maxl;
        o.repeatCounts = repeats;
        o.eightBitPrefix = eighth;
        return o;
    };
    QTest::newRow("check 3, 94") << standard << standard << 3;
    // The sender's check type wins in these rows: 1 against the receiver's 3 gives 1, and in the
    // last row 3 against the receiver's 1 gives 3.
    QTest::newRow("check 1") << with(1, 94, true, false) << standard << 1;
    QTest::newRow("check 2") << with(2, 94, true, false) << standard << 2;
    QTest::newRow("check 3, 40") << with(3, 40, true, false) << with(3, 40, true, false) << 3;
    // Ends with different limits must still work together: the sender has to keep to the 40 that
    // the receiver announced.
    QTest::newRow("sender 94, receiver 40") << standard << with(3, 40, true, false) << 3;
    QTest::newRow("no repeats at the sender") << with(3, 94, false, false) << standard << 3;
    QTest::newRow("no repeats at the receiver") << standard << with(3, 94, false, false) << 3;
    QTest::newRow("sender asks for 8th-bit prefix") << with(3, 94, true, true) << standard << 3;
    QTest::newRow("receiver asks for 8th-bit prefix") << standard << with(1, 94, true, true) << 3;
}

void TestKermitSession::transfers()
{
    QFETCH(KermitOptions, senderOptions);
    QFETCH(KermitOptions, receiverOptions);
    QFETCH(int, expectedCheck);
    End sender(senderOptions);
    End receiver(receiverOptions);
    // The files cover text with 8-bit characters, binary data longer than one packet, a file with
    // no data at all, and a name that contains the prefix characters and an 8-bit byte, so names
    // need quoting as well.
    const QList<KermitFile> files{{"Prog", ProgramText},
                                  {"bin", binaryData(5000, 1)},
                                  {"empty", {}},
                                  {"#~&\x80name", binaryData(300, 2)}};
    // The receiver starts first and stays silent, so the first bytes on the wire are the sender's
    // send-init.
    receiver.session.startReceive();
    sender.session.startSend(files);
    runWire(sender, receiver);
    QCOMPARE(sender.ends, QList<KermitState>{KermitState::Completed});
    QCOMPARE(receiver.ends, QList<KermitState>{KermitState::Completed});
    QCOMPARE(sender.session.checkType(), expectedCheck);
    QCOMPARE(receiver.session.checkType(), expectedCheck);
    QCOMPARE(receiver.files.size(), files.size());
    for (int i = 0; i < files.size(); ++i) {
        QCOMPARE(receiver.files.at(i).name, files.at(i).name);
        QCOMPARE(receiver.files.at(i).data, files.at(i).data);
        // A file that came under a file header is no reply; that mark is for answers to commands,
        // as in clientDirectory.
        QVERIFY(!receiver.files.at(i).reply);
    }
    QCOMPARE(receiver.started.size(), files.size());
    // The progress count runs over the whole batch and doesn't start again with each file: 32 +
    // 5000 + 0 + 300 = 5332.
    const qint64 total = ProgramText.size() + 5000 + 300;
    QCOMPARE(sender.lastProgress.second, total);
    QCOMPARE(receiver.lastProgress.second, total);
    // One side asking is enough for the 8th-bit prefix, because a line that can't carry 8 bits at
    // one end forces it on both. Repeat counts need both sides, as a receiver that doesn't know
    // them would take the prefix for data.
    const bool eighth = senderOptions.eightBitPrefix || receiverOptions.eightBitPrefix;
    QCOMPARE(sender.session.sendQuoting().qbin, eighth ? '&' : '\0');
    const bool repeats = senderOptions.repeatCounts && receiverOptions.repeatCounts;
    QCOMPARE(sender.session.sendQuoting().rept, repeats ? '~' : '\0');
    QCOMPARE(sender.session.peerMaxLength(), receiverOptions.maxPacketLength);
}

void TestKermitSession::faultyWire_data()
{
    QTest::addColumn<bool>("faultTowardsReceiver");
    // Every n-th batch is hit, counted from 0, so the first one in the faulty direction is hit in
    // each row. Repeats count as well: with 3, batches 0, 3 and 6 are hit and the repeat of batch
    // 0 gets through as batch 1.
    QTest::addColumn<int>("every");
    QTest::addColumn<int>("kind"); // 0 drop, 1 corrupt a byte, 2 cut short, 3 send twice
    QTest::newRow("data packets dropped") << true << 5 << 0;
    QTest::newRow("ACKs dropped") << false << 4 << 0;
    QTest::newRow("data packets corrupted") << true << 3 << 1;
    QTest::newRow("ACKs corrupted") << false << 3 << 1;
    QTest::newRow("data packets cut short") << true << 4 << 2;
    QTest::newRow("data packets twice") << true << 2 << 3;
    QTest::newRow("ACKs twice") << false << 2 << 3;
    // The transfer takes far fewer than 1000 batches, so just batch 0 is lost, and that is the
    // send-init.
    QTest::newRow("first send-init lost") << true << 1000 << 0;
}

void TestKermitSession::faultyWire()
{
    QFETCH(bool, faultTowardsReceiver);
    QFETCH(int, every);
    QFETCH(int, kind);
    End sender;
    End receiver;
    const QList<KermitFile> files{{"one", binaryData(3000, 3)}, {"two", ProgramText}};
    const Fault fault = [&](QByteArray bytes, int index) {
        if (index % every != 0)
            return bytes;
        switch (kind) {
        case 0:
            return QByteArray();
        case 1:
            // XOR with a value other than zero always changes the byte, so the packet really is
            // damaged while its size stays the same.
            bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x21);
            return bytes;
        case 2:
            // The end of the packet is missing, so the reader is left waiting in the middle of a
            // packet when the repeat arrives and has to start over with it.
            return bytes.first(bytes.size() / 2);
        default:
            return bytes + bytes;
        }
    };
    receiver.session.startReceive();
    sender.session.startSend(files);
    // An empty Fault tests as false, and runWire then carries that direction unchanged.
    runWire(sender, receiver, faultTowardsReceiver ? fault : Fault(),
            faultTowardsReceiver ? Fault() : fault);
    // A single end report on each side shows that repeated packets neither restart nor finish a
    // session twice.
    QCOMPARE(sender.ends, QList<KermitState>{KermitState::Completed});
    QCOMPARE(receiver.ends, QList<KermitState>{KermitState::Completed});
    QCOMPARE(receiver.files.size(), 2);
    QCOMPARE(receiver.files.at(0).data, files.at(0).data);
    QCOMPARE(receiver.files.at(1).data, files.at(1).data);
}

void TestKermitSession::parityLine()
{
    // The receiver is on a 7-bit line with even parity: every character it
    // sends has its 8th bit set by the parity, and it asks for the prefix.
    KermitOptions sevenBit;
    sevenBit.eightBitPrefix = true;
    End sender;
    End receiver(sevenBit);
    const Fault evenParity = [](QByteArray bytes, int) {
        for (char &c : bytes) {
            // An odd count of ones in the low 7 bits sets the 8th. The start mark 0x01 has one and
            // becomes 0x81, while 'Y', 0x59, has four and stays, so the sender must recognise even
            // the start of a packet through the parity.
            if (qPopulationCount(quint8(quint8(c) & 0x7f)) % 2)
                c = char(quint8(c) | 0x80);
        }
        return bytes;
    };
    bool sevenBitsOnly = true;
    const Fault sevenBits = [&](QByteArray bytes, int) {
        // This direction is watched and not changed. The cast is needed because char may be
        // signed, and bytes from 128 up would then be negative and pass the test.
        for (char c : bytes)
            sevenBitsOnly = sevenBitsOnly && quint8(c) < 128;
        return bytes;
    };
    const QByteArray data = binaryData(2000, 4);
    receiver.session.startReceive();
    sender.session.startSend({KermitFile{"bin", data}});
    runWire(sender, receiver, sevenBits, evenParity);
    QCOMPARE(sender.ends, QList<KermitState>{KermitState::Completed});
    QCOMPARE(sender.session.sendQuoting().qbin, '&');
    QVERIFY(sevenBitsOnly);
    QCOMPARE(receiver.files.size(), 1);
    QCOMPARE(receiver.files.at(0).data, data);
}

void TestKermitSession::nakForNextCountsAsAck()
{
    End end;
    end.session.startSend({KermitFile{"P", "abc"}});
    // The answer to the send-init makes the session send F 1, which is dropped by the next line,
    // so packet 1 is the one that waits for its ACK.
    end.feed('Y', 0, CalculatorInit, 1);
    end.takeWritten();
    // The receiver has the file header but missed the data packet.
    end.feed('N', 2, {}, 3);
    // A receiver asks for packet 2 when it has packet 1, so the NAK for 2 confirms F 1 and the
    // session moves on to the data.
    QCOMPARE(end.takePackets(3), onePacket('D', 2, "abc"));
    // A NAK for the packet itself asks for it again.
    end.feed('N', 2, {}, 3);
    QCOMPARE(end.takePackets(3), onePacket('D', 2, "abc"));
    // An ACK of an earlier packet is a repeat and changes nothing.
    end.feed('Y', 1, {}, 3);
    QCOMPARE(end.takeWritten(), QByteArray());
    QCOMPARE(end.session.state(), KermitState::SendData);
}

void TestKermitSession::staleNakIsNoAnswerToSendInit()
{
    End end;
    end.session.startSend({KermitFile{"P", "abc"}});
    const QByteArray init = end.takeWritten();
    // A NAK left on the line, even one for packet 1, carries no parameters.
    end.feed('N', 1, {}, 1);
    // For other packets a NAK for the next number counts as an ACK. Taken that way here, the
    // session would go on without the other side's parameters, so it repeats the send-init
    // instead.
    QCOMPARE(end.takeWritten(), init);
    end.feed('N', 0, {}, 1);
    QCOMPARE(end.takeWritten(), init);
    QCOMPARE(end.session.state(), KermitState::SendInit);
    end.feed('Y', 0, CalculatorInit, 1);
    // The real answer is still accepted after both NAKs, and the file header follows.
    QCOMPARE(end.takePackets(3), onePacket('F', 1, "P"));
}

void TestKermitSession::repeatedSendInitIsAnsweredAgain()
{
    End end;
    end.session.startReceive();
    end.takeWritten();
    end.feed('S', 0, CalculatorInit, 1);
    const QByteArray answer = end.takeWritten();
    // Our answer was lost: the sender repeats its send-init, with check 1
    // though check 3 is agreed now.
    end.feed('S', 0, CalculatorInit, 1);
    // The repeat arrives with check 1, so the session has to go on reading a send-init that way
    // after check 3 is agreed. Otherwise both sides would wait for each other until the tries run
    // out.
    QCOMPARE(end.takeWritten(), answer);
    QCOMPARE(end.session.state(), KermitState::ReceiveFile);
}

void TestKermitSession::repeatedPacketIsAckedAndTakenOnce()
{
    End end;
    end.session.startReceive();
    end.feed('S', 0, CalculatorInit, 1);
    end.feed('F', 1, "P", 3);
    end.feed('D', 2, "abc", 3);
    end.takeWritten();
    end.feed('D', 2, "abc", 3);
    // The repeat means that our ACK was lost, so it is acknowledged again, but its data must not
    // be added a second time.
    QCOMPARE(end.takePackets(3), onePacket('Y', 2, QByteArray()));
    // A packet from further on is NAKed: the one due is asked for.
    end.feed('D', 5, "xyz", 3);
    QCOMPARE(end.takePackets(3), onePacket('N', 3, QByteArray()));
    end.feed('D', 3, "def", 3);
    end.feed('Z', 4, {}, 3);
    QCOMPARE(end.files.size(), 1);
    // Neither the second "abc" nor the "xyz" that came too early is in the file.
    QCOMPARE(end.files.at(0).data, QByteArray("abcdef"));
}

void TestKermitSession::silentPeerEndsAfterTries_data()
{
    QTest::addColumn<bool>("sending");
    QTest::newRow("sender") << true;
    QTest::newRow("receiver") << false;
}

void TestKermitSession::silentPeerEndsAfterTries()
{
    QFETCH(bool, sending);
    End end;
    // The calculator asks for a time-out of 10 s: 67 ticks of 150 ms.
    if (sending) {
        end.session.startSend({KermitFile{"P", "abc"}});
        end.feed('Y', 0, CalculatorInit, 1);
    } else {
        end.session.startReceive();
        end.feed('S', 0, CalculatorInit, 1);
    }
    end.takeWritten();
    // 66 ticks are 9.9 s, just short of the time-out; the 67th makes 10.05 s.
    end.ticks(66);
    QCOMPARE(end.takeWritten(), QByteArray());
    end.ticks(1);
    const char again = sending ? 'F' : 'N';
    // The silence is met differently: a sender repeats its waiting packet, F 1, and a receiver
    // sends a NAK for the packet it is due, also number 1.
    QCOMPARE(end.takePackets(3), onePacket(again, 1, sending ? QByteArray("P") : QByteArray()));
    // Ten tries in all, the first included.
    end.ticks(67 * 8);
    // Eight more rounds of 67 ticks bring eight more tries. With the first one and the one above
    // that makes ten, and the session must still be running.
    QCOMPARE(end.takePackets(3).size(), 8);
    QVERIFY(end.ends.isEmpty());
    // The tenth time-out has no try left, so the session tells the other side with an error packet
    // and ends, after 670 ticks or about 100 s.
    end.ticks(67);
    const QList<KermitPacket> last = end.takePackets(3);
    QCOMPARE(last.size(), 1);
    QCOMPARE(last.at(0).type, 'E');
    QCOMPARE(end.ends, QList<KermitState>{KermitState::TimedOut});
    QCOMPARE(end.outcomes, QList<TransferResult>{TransferResult::TimedOut});
    // An ended session stays silent, whatever ticks still arrive.
    end.ticks(1000);
    QCOMPARE(end.takeWritten(), QByteArray());
}

void TestKermitSession::receiverWaitsForTheUser()
{
    End end;
    end.session.startReceive();
    end.takeWritten();
    // Until the calculator starts sending, a NAK every 5 s, without end.
    end.ticks(34 * 100);
    // 34 ticks of 150 ms are the first to pass 5 s, so 3400 ticks give 100 NAKs. The limit of ten
    // tries does not hold before the send-init. Nothing is agreed yet, hence check 1.
    QCOMPARE(end.takePackets(1).size(), 100);
    QVERIFY(end.session.running());
    // Noise and packets left over from before are no send-init.
    end.session.receive("garbage\r");
    end.feed('Y', 3, {}, 1);
    QVERIFY(end.session.running());
    QCOMPARE(end.session.state(), KermitState::ReceiveInit);
}

void TestKermitSession::peerErrorEnds_data()
{
    QTest::addColumn<bool>("sending");
    QTest::newRow("sender") << true;
    QTest::newRow("receiver") << false;
}

void TestKermitSession::peerErrorEnds()
{
    QFETCH(bool, sending);
    End end;
    if (sending)
        end.session.startSend({KermitFile{"P", "abc"}});
    else
        end.session.startReceive();
    // Both roles get past the send-init exchange first, so check 3 is in force when the error
    // packet arrives.
    end.feed(sending ? 'Y' : 'S', 0, CalculatorInit, 1);
    end.takeWritten();
    end.feed('E', 1, "Memory Clear#M", 3);
    QCOMPARE(end.ends, QList<KermitState>{KermitState::PeerError});
    // The text of an error packet is quoted like other data, so "#M" comes out as a carriage
    // return and is kept.
    QCOMPARE(end.session.peerErrorText(), QStringLiteral("Memory Clear\r"));
    QCOMPARE(kermitFailureText(end.session.state(), end.session.peerErrorText()),
             QStringLiteral("The calculator says: Memory Clear\r"));
    // Nothing answers an error packet.
    QCOMPARE(end.takeWritten(), QByteArray());
}

void TestKermitSession::cancelSendsErrorPacket()
{
    End end;
    end.session.startSend({KermitFile{"P", "abc"}});
    end.feed('Y', 0, CalculatorInit, 1);
    end.takeWritten();
    end.session.cancel();
    // The error packet takes the number of the packet that is waiting, here F 1, and the agreed
    // check.
    QCOMPARE(end.takePackets(3), onePacket('E', 1, "Cancelled by the user"));
    QCOMPARE(end.ends, QList<KermitState>{KermitState::Cancelled});
    QCOMPARE(end.session.outcome().result, TransferResult::Aborted);
    // A second cancel on an ended session does nothing, so the end is not reported twice.
    end.session.cancel();
    QCOMPARE(end.ends.size(), 1);
}

void TestKermitSession::discardedFileIsNotKept()
{
    End end;
    end.session.startReceive();
    end.feed('S', 0, CalculatorInit, 1);
    end.feed('F', 1, "P", 3);
    end.feed('D', 2, "abc", 3);
    // "D" in the Z packet tells the receiver to discard the file. The session goes on, and the
    // next file header is taken as usual.
    end.feed('Z', 3, "D", 3);
    QVERIFY(end.files.isEmpty());
    end.feed('F', 4, "Q", 3);
    end.feed('D', 5, "half", 3);
    // The sender gives up in the middle of the file: nothing of it is kept.
    end.feed('E', 6, "Aborted", 3);
    QVERIFY(end.files.isEmpty());
    QCOMPARE(end.ends, QList<KermitState>{KermitState::PeerError});
}

void TestKermitSession::receiverAsksToSkip()
{
    End end;
    // The calculator offers no repeat prefix, so 500 equal bytes don't shrink. At 89 bytes a
    // packet they need six, and there is a rest to skip after the first.
    end.session.startSend({KermitFile{"P", QByteArray(500, 'x')}, KermitFile{"Q", "q"}});
    end.feed('Y', 0, CalculatorInit, 1);
    end.feed('Y', 1, {}, 3);
    end.takeWritten();
    // X in the ACK of a data packet: skip the rest of this file.
    end.feed('Y', 2, "X", 3);
    // The file is closed with "D", so the other side throws away the part it has, and the batch
    // goes on with the next file.
    QCOMPARE(end.takePackets(3), onePacket('Z', 3, "D"));
    end.feed('Y', 3, {}, 3);
    QCOMPARE(end.takePackets(3), onePacket('F', 4, "Q"));
    end.feed('Y', 4, {}, 3);
    end.takeWritten();
    // Z: skip the rest of the batch.
    end.feed('Y', 5, "Z", 3);
    QCOMPARE(end.takePackets(3), onePacket('Z', 6, "D"));
    end.feed('Y', 6, {}, 3);
    // After the skipped batch is closed the session still sends B, so the other side ends in order
    // as well.
    QCOMPARE(end.takePackets(3), onePacket('B', 7, QByteArray()));
    // What was skipped did not arrive: the session ends in order, and
    // no success is claimed.
    end.feed('Y', 7, {}, 3);
    QCOMPARE(end.ends, QList<KermitState>{KermitState::Refused});
    QCOMPARE(end.outcomes, QList<TransferResult>{TransferResult::BadResponse});
    QCOMPARE(kermitFailureText(KermitState::Refused, QString()),
             QStringLiteral("The calculator refused the file: it asked to skip it"));
}

void TestKermitSession::tooLargeIsRefused()
{
    End end;
    end.session.startReceive();
    end.feed('S', 0, CalculatorInit, 1);
    end.feed('F', 1, "big", 3);
    // No repeat prefix with the calculator: 89 bytes a packet.
    const QByteArray plain(89, 'x');
    int seq = 2;
    qint64 carried = 0;
    // The second condition stops the loop shortly after the limit, so a session that doesn't
    // refuse makes the test fail instead of running on.
    while (end.session.running() && carried <= KermitFileLimitBytes + plain.size()) {
        end.feed('D', seq, plain, 3);
        // Sequence numbers have 6 bits: after 63 comes 0.
        seq = (seq + 1) & 63;
        carried += plain.size();
    }
    QCOMPARE(end.ends, QList<KermitState>{KermitState::TooLarge});
    // The refusal must not come early: more than the limit was fed before the session ended.
    QVERIFY(carried > KermitFileLimitBytes);
    QVERIFY(end.files.isEmpty());
    // The packets before the last are answers to what was accepted; the error packet closes the
    // list.
    QCOMPARE(end.takePackets(3).last().type, 'E');
}

void TestKermitSession::lineLostEnds()
{
    End end;
    end.session.startSend({KermitFile{"P", "abc"}});
    end.takeWritten();
    end.session.lineLost();
    QCOMPARE(end.ends, QList<KermitState>{KermitState::LineLost});
    // With the line gone there is nobody to tell, so unlike cancel() this end sends no error
    // packet.
    QCOMPARE(end.takeWritten(), QByteArray());
    QCOMPARE(kermitFailureText(KermitState::LineLost, {}), QStringLiteral("Serial line lost..."));
}

void TestKermitSession::lostLastAckIsRepeated()
{
    End end;
    end.session.startReceive();
    end.feed('S', 0, CalculatorInit, 1);
    // A batch without files is valid: B directly after the send-init ends the session as
    // completed.
    end.feed('B', 1, {}, 3);
    QCOMPARE(end.ends, QList<KermitState>{KermitState::Completed});
    // The buffer holds the answer to the send-init and then the ACK of B, so the ACK is cut from
    // the end by its own length.
    const QByteArray ack = end.takeWritten().right(encodePacket(KermitPacket{'Y', 1, {}}, 3).size());
    end.feed('B', 1, {}, 3);
    // The session has ended but must still answer a repeated B. Without that the sender would
    // repeat it until its tries ran out and report a failure for a transfer that worked.
    QCOMPARE(end.takeWritten(), ack);
    QCOMPARE(end.ends.size(), 1);
}

void TestKermitSession::clientGet()
{
    End end;
    end.session.startGet("Prog");
    // Command packets go with the single-character check.
    QCOMPARE(end.takeWritten(), encodePacket(KermitPacket{'R', 0, "Prog"}, 1));
    // The other side answers the command by becoming the sender. Its send-init has number 0 again,
    // and from there the session behaves like a receiver.
    end.feed('S', 0, CalculatorInit, 1);
    QCOMPARE(end.takePackets(1), onePacket('Y', 0, "~* @-#N3 "));
    end.feed('F', 1, "Prog", 3);
    end.feed('D', 2, "HPHP48-E", 3);
    end.feed('Z', 3, {}, 3);
    end.feed('B', 4, {}, 3);
    QCOMPARE(end.ends, QList<KermitState>{KermitState::Completed});
    QCOMPARE(end.files.size(), 1);
    QCOMPARE(end.files.at(0).name, QByteArray("Prog"));
    QCOMPARE(end.files.at(0).data, QByteArray("HPHP48-E"));
}

void TestKermitSession::clientDirectory()
{
    End end;
    end.session.startGeneric("D");
    QCOMPARE(end.takeWritten(), encodePacket(KermitPacket{'G', 0, "D"}, 1));
    end.feed('S', 0, CalculatorInit, 1);
    // The reply comes under a text header instead of a file header.
    end.feed('X', 1, {}, 3);
    end.feed('D', 2, "{ HOME }  31234#M#JA 12 Real 1234#M#J", 3);
    end.feed('Z', 3, {}, 3);
    end.feed('B', 4, {}, 3);
    QCOMPARE(end.ends, QList<KermitState>{KermitState::Completed});
    QCOMPARE(end.files.size(), 1);
    // The X header marks what follows as a reply to show instead of a file to keep; otherwise the
    // data is taken like that of a file.
    QVERIFY(end.files.at(0).reply);
    QCOMPARE(end.files.at(0).data, QByteArray("{ HOME }  31234\r\nA 12 Real 1234\r\n"));
}

void TestKermitSession::clientShortReplyAndFinish()
{
    End host;
    host.session.startHost("1 2 +");
    QCOMPARE(host.takeWritten(), encodePacket(KermitPacket{'C', 0, "1 2 +"}, 1));
    // A short answer fits in the ACK itself. No send-init and no B packet follow, so this one
    // packet both delivers the reply and ends the session.
    host.feed('Y', 0, "3", 1);
    QCOMPARE(host.files.size(), 1);
    QVERIFY(host.files.at(0).reply);
    QCOMPARE(host.files.at(0).data, QByteArray("3"));
    QCOMPARE(host.ends, QList<KermitState>{KermitState::Completed});

    End finish;
    finish.session.startGeneric("F");
    QCOMPARE(finish.takeWritten(), encodePacket(KermitPacket{'G', 0, "F"}, 1));
    finish.feed('Y', 0, {}, 1);
    // An ACK without data is a plain confirmation, and no empty reply is reported for it.
    QVERIFY(finish.files.isEmpty());
    QCOMPARE(finish.ends, QList<KermitState>{KermitState::Completed});
}

void TestKermitSession::idleServerNakRepeatsCommand()
{
    End end;
    end.session.startGet("A");
    const QByteArray command = end.takeWritten();
    // An idle server NAKs every few seconds; it is no answer to the command.
    end.feed('N', 0, {}, 1);
    // The NAK has the command's own number, so it asks for the command again, and the session
    // keeps waiting in the same state.
    QCOMPARE(end.takeWritten(), command);
    QCOMPARE(end.session.state(), KermitState::ServerCommand);
    end.feed('E', 0, "No such variable", 1);
    QCOMPARE(end.ends, QList<KermitState>{KermitState::PeerError});
    QCOMPARE(end.session.peerErrorText(), QStringLiteral("No such variable"));
}

void TestKermitSession::speedFigure()
{
    End end;
    // 80 bytes fit in one data packet, so packet 2 carries the whole file and the ticks below can
    // be placed exactly around it.
    end.session.startSend({KermitFile{"P", QByteArray(80, 'x')}});
    end.feed('Y', 0, CalculatorInit, 1);
    end.feed('Y', 1, {}, 3);
    end.ticks(9); // 1.35 s
    end.feed('Y', 2, {}, 3);
    // This tick falls between the ACK of the data and that of the Z packet and still counts: 9 + 1
    // ticks are 1.5 s.
    end.ticks(1);
    end.feed('Y', 3, {}, 3);
    end.feed('Y', 4, {}, 3);
    QCOMPARE(end.session.state(), KermitState::Completed);
    // 80 bytes in 10 ticks: 80 / 1.5 s.
    QCOMPARE(end.session.outcome().result, TransferResult::Success);
    // 80 / 1.5 is 53.3, which the whole number cuts to 53. With the 9 ticks alone it would be 59.
    QCOMPARE(end.session.outcome().charactersPerSecond, 53);
}

void TestKermitSession::safeFileNames_data()
{
    QTest::addColumn<QByteArray>("calculatorName");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("changed");
    QTest::newRow("case is kept") << QByteArray("MyProg") << QStringLiteral("MyProg") << false;
    QTest::newRow("with extension") << QByteArray("a.hp") << QStringLiteral("a.hp") << false;
    // Each slash becomes an underscore, giving ".._etc_x", and the leading dot then gets one put
    // in front. The result is a plain name that can't lead out of the folder.
    QTest::newRow("slash") << QByteArray("../etc/x") << QStringLiteral("_.._etc_x") << true;
    QTest::newRow("dot dot") << QByteArray("..") << QStringLiteral("_..") << true;
    QTest::newRow("hidden") << QByteArray(".x") << QStringLiteral("_.x") << true;
    QTest::newRow("control") << QByteArray("a\nb") << QStringLiteral("a_b") << true;
    // Bytes from 128 up are replaced one for one, so two of them give two underscores.
    QTest::newRow("calculator characters") << QByteArray("\x8d\x87x") << QStringLiteral("__x") << true;
    QTest::newRow("space and colon") << QByteArray("a b:c") << QStringLiteral("a_b_c") << true;
    // An empty name can't be used for a file, so a fixed one takes its place and counts as
    // changed.
    QTest::newRow("empty") << QByteArray() << QStringLiteral("NONAME") << true;
}

void TestKermitSession::safeFileNames()
{
    QFETCH(QByteArray, calculatorName);
    QFETCH(QString, fileName);
    QFETCH(bool, changed);
    // The flag starts as the opposite of what is expected, so the test fails if the function
    // leaves it unset in either case.
    bool mapped = !changed;
    QCOMPARE(safeFileName(calculatorName, &mapped), fileName);
    QCOMPARE(mapped, changed);
}

// The tests need no window system, so the main function sets up a core application without a GUI.
// The moc output is included below because the class with Q_OBJECT is declared in a source file
// and not in a header.
QTEST_GUILESS_MAIN(TestKermitSession)
#include "tst_kermitsession.moc"
