// SPDX-License-Identifier: MIT
// The Kermit engine loses its peer, or the line is too bad to use: the
// transfer ends in a clear failure, with an error packet for the peer and
// no partial file kept.
#include "kermitpeer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestKermitLoss : public QObject
{
    Q_OBJECT
private slots:
    void peerKilled_data();
    void peerKilled();
    void lineTooBadEndsWithErrorPacket();
};

void TestKermitLoss::peerKilled_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<bool>("sending");
    QTest::newRow("ckermit receiving") << QStringLiteral("ckermit") << true;
    QTest::newRow("ckermit sending") << QStringLiteral("ckermit") << false;
    QTest::newRow("gkermit sending") << QStringLiteral("gkermit") << false;
}

void TestKermitLoss::peerKilled()
{
    QFETCH(QString, peer);
    QFETCH(bool, sending);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray data = content(20000);
    KermitRelay relay;
    KermitOptions options;
    options.timeoutSeconds = PeerSeconds;
    KermitDriver engine(relay.ours.slavePath(), options);
    KermitPeer kermit(dir.path());
    // Halfway through, the peer goes: the calculator switched off.
    relay.fault = [&](const QByteArray &bytes, bool) {
        if (relay.toPeer.size() + relay.toEngine.size() > data.size() / 2
            && kermit.process().state() != QProcess::NotRunning)
            kermit.process().kill();
        return bytes;
    };
    if (!sending) {
        QVERIFY(writeFile(dir.filePath(QStringLiteral("data.bin")), data));
        engine.session.startReceive();
    }
    QVERIFY(startPeer(kermit, peer, relay.theirs.slavePath(), !sending, QStringLiteral("data.bin")));
    if (sending)
        engine.session.startSend({KermitFile{"data.bin", data}});
    engine.run();
    QCOMPARE(engine.ends, QList<KermitState>{KermitState::TimedOut});
    QVERIFY(kermit.process().state() == QProcess::NotRunning);
    QVERIFY(engine.session.packetCount() > 10);
    // Nothing of the file is handed on.
    QVERIFY(engine.files.isEmpty());
    QCOMPARE(kermitFailureText(engine.session.state(), {}),
             QStringLiteral("TimeOut waiting for the calculator..."));
    // The last thing on the line is our error packet.
    QTRY_COMPARE(relay.toPeer.mid(relay.toPeer.lastIndexOf(KermitMark) + 3, 1), QByteArray("E"));
}

void TestKermitLoss::lineTooBadEndsWithErrorPacket()
{
    // Every data packet of ours arrives damaged: the receiver NAKs each one.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    KermitRelay relay;
    relay.fault = [&](const QByteArray &bytes, bool toPeer) {
        const qsizetype mark = bytes.indexOf(KermitMark);
        if (!toPeer || mark < 0 || bytes.size() < mark + 4 || bytes.at(mark + 3) != 'D')
            return bytes;
        QByteArray changed = bytes;
        changed[changed.size() / 2] = char(changed.at(changed.size() / 2) ^ 0x10);
        return changed;
    };
    KermitOptions options;
    options.timeoutSeconds = PeerSeconds;
    KermitDriver engine(relay.ours.slavePath(), options);
    KermitPeer kermit(dir.path());
    QVERIFY(startPeer(kermit, QStringLiteral("ckermit"), relay.theirs.slavePath(), false, {}));
    engine.session.startSend({KermitFile{"data.bin", content(5000)}});
    engine.run();
    QCOMPARE(engine.ends.size(), 1);
    QVERIFY(engine.ends.at(0) == KermitState::TooManyErrors
            || engine.ends.at(0) == KermitState::PeerError);
    QVERIFY(kermit.finish() != 0);
    // C-Kermit keeps no part of a file it did not get whole.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("data.bin"))));
}

QTEST_GUILESS_MAIN(TestKermitLoss)
#include "tst_kermitloss.moc"
