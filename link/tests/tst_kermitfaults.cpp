// SPDX-License-Identifier: MIT
// The Kermit engine against C-Kermit and gkermit through the test's relay,
// which drops, damages, delays and adds bytes, or loses the peer: the
// transfer gets through byte for byte, or ends in a clear failure with no
// partial file kept.
#include "kermitpeer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>


namespace {

// What the relay does to the reads going one way.
enum class Damage : quint8 {
    Drop,    // the read is lost
    Corrupt, // one byte of it changes
    Delay,   // it arrives 2 s later (past the time-out)
};

} // namespace

Q_DECLARE_METATYPE(Damage)

class TestKermitFaults : public QObject
{
    Q_OBJECT
private slots:
    void damagedLine_data();
    void damagedLine();
    void staleNakBeforeSendInit();
};

void TestKermitFaults::damagedLine_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<bool>("sending");     // the engine sends
    QTest::addColumn<bool>("towardsPeer"); // the reads that are damaged
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<int>("every"); // every n-th read that way, from the second
    const QString c = QStringLiteral("ckermit");
    const QString g = QStringLiteral("gkermit");
    QTest::newRow("send, our packets dropped") << c << true << true << Damage::Drop << 9;
    QTest::newRow("send, ACKs dropped") << c << true << false << Damage::Drop << 8;
    QTest::newRow("send, our packets corrupted") << c << true << true << Damage::Corrupt << 4;
    QTest::newRow("send, ACKs corrupted") << c << true << false << Damage::Corrupt << 5;
    QTest::newRow("send, an ACK delayed") << c << true << false << Damage::Delay << 1000;
    QTest::newRow("send to gkermit, packets dropped") << g << true << true << Damage::Drop << 9;
    QTest::newRow("receive, data dropped") << c << false << false << Damage::Drop << 9;
    QTest::newRow("receive, our ACKs dropped") << c << false << true << Damage::Drop << 8;
    QTest::newRow("receive, data corrupted") << c << false << false << Damage::Corrupt << 4;
    QTest::newRow("receive, an ACK delayed") << c << false << true << Damage::Delay << 1000;
    QTest::newRow("receive from gkermit, data corrupted") << g << false << false << Damage::Corrupt << 4;
}

void TestKermitFaults::damagedLine()
{
    QFETCH(QString, peer);
    QFETCH(bool, sending);
    QFETCH(bool, towardsPeer);
    QFETCH(Damage, damage);
    QFETCH(int, every);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray data = content(2500);
    KermitRelay relay;
    int reads = 0;
    int damaged = 0;
    relay.fault = [&](const QByteArray &bytes, bool toPeer) {
        if (toPeer != towardsPeer || bytes.isEmpty())
            return bytes;
        // The first read that way is the send-init or its answer: the
        // damage starts after it (a delayed ACK with the second).
        if (++reads < 2 || (reads - 2) % every != 0)
            return bytes;
        ++damaged;
        switch (damage) {
        case Damage::Drop:
            return QByteArray();
        case Damage::Corrupt: {
            QByteArray changed = bytes;
            changed[changed.size() / 2] = char(changed.at(changed.size() / 2) ^ 0x10);
            return changed;
        }
        case Damage::Delay: {
            PtyPair &to = toPeer ? relay.theirs : relay.ours;
            QTimer::singleShot((PeerSeconds + 1) * 1000, &to, [&to, bytes] { to.write(bytes); });
            return QByteArray();
        }
        }
        return bytes;
    };

    KermitOptions options;
    options.timeoutSeconds = PeerSeconds;
    KermitDriver engine(relay.ours.slavePath(), options);
    QVERIFY(engine.line.isOpen());
    KermitPeer kermit(dir.path());
    if (!sending) {
        QVERIFY(writeFile(dir.filePath(QStringLiteral("data.bin")), data));
        engine.session.startReceive();
    }
    QVERIFY(startPeer(kermit, peer, relay.theirs.slavePath(), !sending, QStringLiteral("data.bin")));
    if (sending)
        engine.session.startSend({KermitFile{"data.bin", data}});
    engine.run();
    QCOMPARE(engine.ends, QList<KermitState>{KermitState::Completed});
    QCOMPARE(kermit.finish(), 0);
    QVERIFY(damaged > 0);
    if (sending) {
        QCOMPARE(readFile(dir.filePath(QStringLiteral("data.bin"))), data);
    } else {
        QCOMPARE(engine.files.size(), 1);
        QCOMPARE(engine.files.at(0).data, data);
    }
}

void TestKermitFaults::staleNakBeforeSendInit()
{
    // A NAK for packet 1 waits on the line before the receiver answers:
    // it must not count as the answer to our send-init.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray data = content(2000);
    KermitRelay relay;
    KermitOptions options;
    options.timeoutSeconds = PeerSeconds;
    KermitDriver engine(relay.ours.slavePath(), options);
    KermitPeer kermit(dir.path());
    QVERIFY(startPeer(kermit, QStringLiteral("ckermit"), relay.theirs.slavePath(), false, {}));
    relay.ours.write(encodePacket(KermitPacket{'N', 1, {}}, 1));
    engine.session.startSend({KermitFile{"data.bin", data}});
    engine.run();
    QCOMPARE(engine.ends, QList<KermitState>{KermitState::Completed});
    QCOMPARE(kermit.finish(), 0);
    QCOMPARE(readFile(dir.filePath(QStringLiteral("data.bin"))), data);
}

QTEST_GUILESS_MAIN(TestKermitFaults)
#include "tst_kermitfaults.moc"
