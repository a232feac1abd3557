// SPDX-License-Identifier: MIT
#include "xmodem.h"

#include "sendview.h"
#include "xmodemframes.h"

#include <QList>
#include <QStringList>
#include <QTest>

#include <functional>

namespace {

TransferImage imageOfBlocks(int blocks)
{
    // A text of (blocks * 128 - 13 - 1) bytes needs exactly that many blocks.
    QByteArray text;
    for (int i = 0; text.size() < blocks * 128 - 14; ++i)
        text += char(32 + (i * 7) % 200);
    return BuildTransferImage(text);
}

// The far end and the dialog's controls, recorded in one log so that order
// shows; the sender's reports reach the controls through the dialog's view.
struct Rig : XModemLine, SendControls
{
    QStringList log;
    QList<QByteArray> written;
    QByteArray incoming;
    std::function<void(const QByteArray &)> receiver;
    SendView view{*this};
    XModemSender sender{*this, view};

    void writeBytes(const QByteArray &bytes) override
    {
        written << bytes;
        log << (bytes.size() == 1
                    ? QStringLiteral("write %1").arg(quint8(bytes.at(0)), 2, 16, QLatin1Char('0'))
                    : QStringLiteral("write block %1").arg(quint8(bytes.at(1))));
        if (receiver)
            receiver(bytes);
    }
    int readBytes(char *buffer, int maxBytes) override
    {
        return takeIncomingBytes(incoming, buffer, maxBytes);
    }
    void setStatus(const QString &text) override
    {
        const QString entry = QStringLiteral("status ") + text;
        if (lastStatus != entry)
            log << entry;
        lastStatus = entry;
    }
    void setSendEnabled(bool enabled) override { log << QStringLiteral("send %1").arg(enabled); }
    void setAbortEnabled(bool enabled) override { log << QStringLiteral("abort %1").arg(enabled); }
    void setCloseEnabled(bool enabled) override { log << QStringLiteral("close %1").arg(enabled); }
    void setTimerEnabled(bool enabled) override
    {
        timerOn = enabled;
        log << QStringLiteral("timer %1").arg(enabled);
    }
    void setGaugePosition(quint32 position) override
    {
        gauge = position;
        gaugePositions << position;
    }
    void showWarning(const QString &text) override
    {
        warnings << text;
        log << QStringLiteral("warning ") + text;
    }
    // The box comes up once the sender's call has returned; the user closes
    // it at once.
    void showWarningThenResume(const QString &text) override
    {
        showWarning(text);
        boxUp = true;
    }
    void beep(BeepKind kind) override { log << QStringLiteral("beep %1").arg(unsigned(kind)); }

    // Steps as the dialog runs them: again at once while a step got
    // somewhere; then the machine waits for a byte or a tick.
    void settle()
    {
        for (int guard = 0; guard < 100000; ++guard) {
            if (sender.pollLine())
                continue;
            if (!boxUp)
                break;
            boxUp = false;
            sender.badResponseSeen();
        }
    }
    void tick()
    {
        if (timerOn)
            sender.tick();
        settle();
    }
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            tick();
    }
    // The dialog shown: the line open, the image built.
    void open(const TransferImage &image)
    {
        sender.setImage(image);
        view.lineOpened();
    }
    // The line gone, as the dialog passes it on.
    void lose()
    {
        if (sender.running())
            sender.lineLost();
        else
            view.lineLostWhileIdle();
    }
    void start(const TransferImage &image)
    {
        open(image);
        sender.start();
        settle();
    }
    // Answers every block with ACK and EOT with ACK.
    void ackEverything()
    {
        receiver = [this](const QByteArray &) { incoming += Ack; };
    }

    QString lastStatus;
    QStringList warnings;
    QList<quint32> gaugePositions;
    quint32 gauge = 0;
    bool timerOn = false;
    bool boxUp = false;
};

// The sender's reports alone, as a caller without a dialog (the command
// line) sees them.
struct Recorder : XModemLine, XModemReport
{
    QByteArray incoming;
    QList<QByteArray> written;
    std::function<void(const QByteArray &)> receiver;
    QStringList reports;
    QList<TransferOutcome> endings;
    QList<quint32> acknowledged;
    XModemSender sender{*this, *this};

    void writeBytes(const QByteArray &bytes) override
    {
        written << bytes;
        if (receiver)
            receiver(bytes);
    }
    int readBytes(char *buffer, int maxBytes) override
    {
        return takeIncomingBytes(incoming, buffer, maxBytes);
    }
    void transferStarted() override { reports << QStringLiteral("started"); }
    void activity(XModemActivity activity) override
    {
        const QString entry = QStringLiteral("activity %1").arg(int(activity));
        if (reports.isEmpty() || reports.last() != entry)
            reports << entry;
    }
    void progress(quint32 blocks, qint64) override { acknowledged << blocks; }
    void badResponse() override { reports << QStringLiteral("bad response"); }
    void transferEnded(const TransferOutcome &outcome) override
    {
        endings << outcome;
        reports << QStringLiteral("ended %1").arg(int(outcome.result));
    }

    // A bad response's box is taken as seen as soon as it is asked for.
    void settle()
    {
        for (int guard = 0; guard < 100000; ++guard) {
            if (sender.pollLine())
                continue;
            if (sender.state() != XModemState::ssBadResponse)
                break;
            sender.badResponseSeen();
        }
    }
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i) {
            if (sender.running())
                sender.tick();
            settle();
        }
    }
};

enum class Ending { Acknowledged, Silence, CanFromReceiver, AbortButton, BadByte, LineGone };

} // namespace

Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(TransferResult)
Q_DECLARE_METATYPE(XModemState)

class TestXModem : public QObject
{
    Q_OBJECT
private slots:
    void frameLayout();
    void speed_data();
    void speed();
    void silenceTimesOutAfter200Ticks();
    void crcRequestDroppedTransferStartsAtNak();
    void nakResendsSameBlock();
    void wrapsBlockNumbersPast255();
    void canAfterBlockAborts();
    void badByteWarnsThenCancels();
    void badResponseWaitsForTheUser();
    void answersPassedByCall();
    void nakOfEotDroppedThenTimeOut();
    void silentAfterBlockTimesOutAfter20Ticks();
    void abortWhileWaitingForFirstNak();
    void sendAgainStartsAtBlockOne();
    void speedCountsFromFirstNak();
    void lineLostEndsTransfer();
    void newImageAfterLostLineSendsAgain();
    void hangUpAfterSuccessKeepsTheResult();
    void waitingTakesNoSteps();
    void endingsAreReportedAsOutcomes_data();
    void endingsAreReportedAsOutcomes();
    void progressCountsAcknowledgedBlocks();
};

void TestXModem::frameLayout()
{
    const TransferImage image = BuildTransferImage("abc\r\nde");
    const QByteArray frame = xmodemFrame(image.bytes, 1);
    QCOMPARE(frame.size(), 132);
    QCOMPARE(frame, blockOf(image.bytes, 1));
    QCOMPARE(frame.left(3), QByteArray("\x01\x01\xfe"));
    // The worked example's bytes sum to 0x479.
    QCOMPARE(quint8(frame.at(131)), quint8(0x79));
    // Past the image's end the data are zeros.
    QCOMPARE(xmodemFrame(image.bytes, 2).mid(3, 128), QByteArray(128, '\0'));
}

void TestXModem::speed_data()
{
    QTest::addColumn<int>("blocks");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("cps");
    QTest::newRow("10 blocks in 20 ticks") << 10 << 20 << 440;
    QTest::newRow("half rounds up to even") << 1 << 160 << 6;
    QTest::newRow("half rounds down to even") << 3 << 160 << 16;
    QTest::newRow("511 blocks in 700 ticks") << 511 << 700 << 642;
    QTest::newRow("no tick counts as one") << 1 << 0 << 880;
    QTest::newRow("wide block count") << 4096 << 1 << 3604480;
}

void TestXModem::speed()
{
    QFETCH(int, blocks);
    QFETCH(int, ticks);
    QFETCH(int, cps);
    QCOMPARE(speedFigure(quint32(blocks), quint16(ticks)), cps);
}

void TestXModem::silenceTimesOutAfter200Ticks()
{
    Rig rig;
    rig.start(imageOfBlocks(1));
    QCOMPARE(rig.log,
             (QStringList{"send 1", "abort 1", "close 0", "send 0", "timer 1",
                          "status Waiting for receiver..."}));
    rig.ticks(199);
    QVERIFY(rig.sender.running());
    QVERIFY(rig.warnings.isEmpty());
    rig.log.clear();
    rig.tick();
    QCOMPARE(rig.log,
             (QStringList{"status ", "beep 48", "warning TimeOut waiting for receiver...", "abort 0",
                          "send 1", "close 1", "timer 0"}));
    QVERIFY(rig.written.isEmpty());
    QVERIFY(!rig.sender.running());
    QCOMPARE(rig.sender.state(), XModemState::ssTimeOut);
    QCOMPARE(rig.gauge, 0u);
}

void TestXModem::crcRequestDroppedTransferStartsAtNak()
{
    Rig rig;
    const TransferImage image = imageOfBlocks(1);
    rig.ackEverything();
    rig.incoming = "C";
    rig.start(image);
    QVERIFY(rig.written.isEmpty());
    rig.incoming += Nak;
    rig.settle();
    QCOMPARE(rig.written, (QList<QByteArray>{blockOf(image.bytes, 1), QByteArray(1, Eot)}));
    QCOMPARE(rig.lastStatus, QStringLiteral("status Success - 880 cps"));
    QCOMPARE(rig.log.mid(rig.log.indexOf("status Success - 880 cps")),
             (QStringList{"status Success - 880 cps", "beep 0", "beep 0", "beep 0", "abort 0", "send 1",
                          "close 1", "timer 0"}));
    QCOMPARE(rig.gaugePositions, (QList<quint32>{1, 0}));
    QVERIFY(!rig.sender.running());
}

void TestXModem::nakResendsSameBlock()
{
    Rig rig;
    const TransferImage image = imageOfBlocks(2);
    rig.incoming = QByteArray(1, Nak);
    rig.start(image);
    rig.tick();
    rig.incoming += Nak;
    rig.settle();
    QCOMPARE(rig.sender.elapsedTicks(), quint16(1));
    for (int answer = 0; answer < 3; ++answer) {
        rig.tick();
        rig.incoming += Ack;
        rig.settle();
    }
    QCOMPARE(rig.written,
             (QList<QByteArray>{blockOf(image.bytes, 1), blockOf(image.bytes, 1),
                                blockOf(image.bytes, 2), QByteArray(1, Eot)}));
    QCOMPARE(rig.sender.elapsedTicks(), quint16(4));
    QCOMPARE(rig.lastStatus, QStringLiteral("status Success - 440 cps"));
}

void TestXModem::wrapsBlockNumbersPast255()
{
    Rig rig;
    const TransferImage image = imageOfBlocks(300);
    QCOMPARE(image.BlockCount, 300u);
    rig.ackEverything();
    rig.incoming = QByteArray(1, Nak);
    rig.start(image);
    QCOMPARE(rig.written.size(), 301);
    for (int block = 1; block <= 300; ++block)
        QCOMPARE(rig.written.at(block - 1), blockOf(image.bytes, block));
    QCOMPARE(quint8(rig.written.at(255).at(1)), quint8(0));
    QCOMPARE(quint8(rig.written.at(255).at(2)), quint8(255));
    QCOMPARE(quint8(rig.written.at(299).at(1)), quint8(44));
    QCOMPARE(rig.written.last(), QByteArray(1, Eot));
    QCOMPARE(rig.gaugePositions.size(), 301);
    for (int block = 1; block <= 300; ++block)
        QCOMPARE(rig.gaugePositions.at(block - 1), quint32(block));
}

void TestXModem::canAfterBlockAborts()
{
    Rig rig;
    const TransferImage image = imageOfBlocks(3);
    rig.receiver = [&](const QByteArray &) { rig.incoming += Can; };
    rig.incoming = QByteArray(1, Nak);
    rig.start(image);
    QCOMPARE(rig.written, (QList<QByteArray>{blockOf(image.bytes, 1), QByteArray(1, Can)}));
    QCOMPARE(rig.lastStatus, QStringLiteral("status Aborted"));
    QVERIFY(rig.warnings.isEmpty());
    QVERIFY(!rig.sender.running());
    QVERIFY(!rig.timerOn);
}

void TestXModem::badByteWarnsThenCancels()
{
    Rig rig;
    const TransferImage image = imageOfBlocks(2);
    rig.receiver = [&](const QByteArray &) { rig.incoming += 'A'; };
    rig.incoming = QByteArray(1, Nak);
    rig.start(image);
    const int box = rig.log.indexOf("warning Bad response received...");
    QVERIFY(box > 0);
    QCOMPARE(rig.log.mid(box),
             (QStringList{"warning Bad response received...", "abort 0", "send 1", "close 1", "timer 0",
                          "status Aborted", "write 18"}));
    QCOMPARE(rig.written.size(), 2);
    QVERIFY(!rig.sender.running());
}

void TestXModem::badResponseWaitsForTheUser()
{
    // The box of a bad response is the caller's to show once the sender's
    // call has returned: the transfer stands still, whatever the ticks and
    // the line bring, until the user has closed it.
    Recorder rec;
    const TransferImage image = imageOfBlocks(2);
    rec.sender.setImage(image);
    rec.receiver = [&](const QByteArray &) { rec.incoming += 'A'; };
    rec.incoming = QByteArray(1, Nak);
    rec.sender.start();
    while (rec.sender.pollLine()) {
    }
    QCOMPARE(rec.sender.state(), XModemState::ssBadResponse);
    QCOMPARE(rec.reports.last(), QStringLiteral("bad response"));
    QVERIFY(rec.sender.running());
    rec.incoming += Ack;
    for (int i = 0; i < 300; ++i) {
        rec.sender.tick();
        QVERIFY(!rec.sender.pollLine());
    }
    QVERIFY(rec.endings.isEmpty());
    QCOMPARE(rec.written, QList<QByteArray>{blockOf(image.bytes, 1)});
    rec.sender.badResponseSeen();
    QCOMPARE(rec.endings.size(), 1);
    QCOMPARE(rec.endings.at(0).result, TransferResult::BadResponse);
    QCOMPARE(rec.sender.state(), XModemState::ssAbort);
    QCOMPARE(rec.written.last(), QByteArray(1, Can));
}

void TestXModem::answersPassedByCall()
{
    // The caller may hand the receiver's bytes over itself instead of
    // letting the sender read the line: the same bytes go out.
    Recorder rec;
    const TransferImage image = imageOfBlocks(2);
    rec.sender.setImage(image);
    rec.sender.receive(QByteArray(1, Nak));
    QVERIFY(rec.written.isEmpty());
    rec.sender.start();
    rec.sender.receive(QByteArray("C") + Nak);
    QCOMPARE(rec.written, QList<QByteArray>{blockOf(image.bytes, 1)});
    rec.sender.receive(QByteArray(1, Nak) + Ack + Ack);
    QCOMPARE(rec.written,
             (QList<QByteArray>{blockOf(image.bytes, 1), blockOf(image.bytes, 1),
                                blockOf(image.bytes, 2), QByteArray(1, Eot)}));
    // Bytes after the ending are not taken.
    rec.sender.receive(QByteArray(1, Ack) + Nak);
    QCOMPARE(rec.endings.size(), 1);
    QCOMPARE(rec.endings.at(0).result, TransferResult::Success);
    QCOMPARE(rec.sender.state(), XModemState::ssSuccess);
    QCOMPARE(rec.written.size(), 4);
}

void TestXModem::nakOfEotDroppedThenTimeOut()
{
    Rig rig;
    const TransferImage image = imageOfBlocks(1);
    rig.receiver = [&](const QByteArray &bytes) { rig.incoming += bytes.size() == 132 ? Ack : Nak; };
    rig.incoming = QByteArray(1, Nak);
    rig.start(image);
    QCOMPARE(rig.sender.state(), XModemState::ssWaitEotAck);
    rig.ticks(19);
    QVERIFY(rig.sender.running());
    QVERIFY(rig.warnings.isEmpty());
    rig.tick();
    QCOMPARE(rig.warnings, QStringList{"TimeOut waiting for receiver..."});
    QCOMPARE(rig.written, (QList<QByteArray>{blockOf(image.bytes, 1), QByteArray(1, Eot)}));
    QCOMPARE(rig.lastStatus, QStringLiteral("status "));
}

void TestXModem::silentAfterBlockTimesOutAfter20Ticks()
{
    Rig rig;
    rig.incoming = QByteArray(1, Nak);
    rig.start(imageOfBlocks(2));
    QCOMPARE(rig.written.size(), 1);
    rig.ticks(19);
    QVERIFY(rig.warnings.isEmpty());
    rig.tick();
    QCOMPARE(rig.warnings, QStringList{"TimeOut waiting for receiver..."});
    QCOMPARE(rig.written.size(), 1);
}

void TestXModem::abortWhileWaitingForFirstNak()
{
    Rig rig;
    rig.start(imageOfBlocks(1));
    rig.ticks(5);
    rig.log.clear();
    rig.sender.abort();
    rig.settle();
    QCOMPARE(rig.log,
             (QStringList{"abort 0", "send 1", "close 1", "timer 0", "status Aborted", "write 18"}));
    QCOMPARE(rig.written, QList<QByteArray>{QByteArray(1, Can)});
    rig.ticks(300);
    QCOMPARE(rig.written.size(), 1);
}

void TestXModem::sendAgainStartsAtBlockOne()
{
    Rig rig;
    const TransferImage image = imageOfBlocks(2);
    rig.receiver = [&](const QByteArray &) { rig.incoming += Can; };
    rig.incoming = QByteArray(1, Nak);
    rig.start(image);
    rig.written.clear();
    rig.ackEverything();
    rig.incoming = QByteArray(1, Nak);
    rig.sender.start();
    rig.settle();
    QCOMPARE(rig.written,
             (QList<QByteArray>{blockOf(image.bytes, 1), blockOf(image.bytes, 2), QByteArray(1, Eot)}));
}

void TestXModem::speedCountsFromFirstNak()
{
    // 10 blocks, each answered one tick after it went out; 20 ticks in all
    // from the first NAK to the ACK of EOT.
    Rig rig;
    const TransferImage image = imageOfBlocks(10);
    rig.incoming = QByteArray(1, Nak);
    rig.ticks(3);
    rig.start(image);
    for (int i = 0; i < 11; ++i) {
        rig.ticks(i < 9 ? 2 : 1);
        rig.incoming += Ack;
        rig.settle();
    }
    QCOMPARE(rig.written.size(), 11);
    QCOMPARE(rig.sender.elapsedTicks(), quint16(20));
    QCOMPARE(rig.lastStatus, QStringLiteral("status Success - 440 cps"));
}

void TestXModem::lineLostEndsTransfer()
{
    Rig rig;
    rig.incoming = QByteArray(1, Nak);
    rig.start(imageOfBlocks(3));
    rig.log.clear();
    rig.lose();
    QCOMPARE(rig.log,
             (QStringList{"abort 0", "send 0", "close 1", "timer 0", "status Line lost",
                          "warning Serial line lost..."}));
    QVERIFY(!rig.sender.running());
    rig.ticks(30);
    QCOMPARE(rig.written.size(), 1);
}

void TestXModem::hangUpAfterSuccessKeepsTheResult()
{
    // The far end had everything and went away: the speed stays on show,
    // only Send goes off.
    Rig rig;
    rig.incoming = QByteArray(1, Nak);
    rig.ackEverything();
    rig.start(imageOfBlocks(2));
    rig.ticks(3);
    QCOMPARE(rig.lastStatus.left(17), QStringLiteral("status Success - "));
    const QString success = rig.lastStatus;
    rig.log.clear();
    rig.lose();
    QCOMPARE(rig.lastStatus, success);
    QVERIFY(rig.log.contains(QStringLiteral("send 0")));
    QVERIFY(!rig.log.contains(QStringLiteral("status Line lost")));
    QVERIFY(rig.warnings.isEmpty());
}

// Found by fuzz_xmodem (input 23 f7: the line lost, then the dialog shown
// again): Send stayed off for the rest of the run.
void TestXModem::newImageAfterLostLineSendsAgain()
{
    Rig rig;
    const TransferImage image = imageOfBlocks(2);
    rig.open(image);
    rig.lose();
    QCOMPARE(rig.log.last(), QStringLiteral("status Line lost"));
    QVERIFY(rig.log.contains(QStringLiteral("send 0")));
    rig.sender.releaseImage();
    rig.log.clear();
    rig.open(image);
    QCOMPARE(rig.log, QStringList{"send 1"});
    rig.ackEverything();
    rig.incoming = QByteArray(1, Nak);
    rig.sender.start();
    rig.settle();
    QVERIFY(rig.lastStatus.startsWith(QStringLiteral("status Success - ")));
    QCOMPARE(rig.written.size(), 3);
}

void TestXModem::waitingTakesNoSteps()
{
    Rig rig;
    rig.start(imageOfBlocks(1));
    QVERIFY(!rig.sender.pollLine());
    rig.incoming = "C";
    QVERIFY(rig.sender.pollLine());
    QVERIFY(!rig.sender.pollLine());
}

void TestXModem::endingsAreReportedAsOutcomes_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<TransferResult>("result");
    QTest::addColumn<int>("cps");
    QTest::addColumn<XModemState>("endState");
    QTest::addColumn<QByteArray>("lastWritten");
    // Two blocks and EOT in 3 ticks: 880 * 2 / 3 = 586.7.
    QTest::newRow("acknowledged") << Ending::Acknowledged << TransferResult::Success << 587
                                  << XModemState::ssSuccess << QByteArray(1, Eot);
    QTest::newRow("silence") << Ending::Silence << TransferResult::TimedOut << 0
                             << XModemState::ssTimeOut << QByteArray();
    QTest::newRow("CAN from the receiver") << Ending::CanFromReceiver << TransferResult::Aborted << 0
                                           << XModemState::ssAbort << QByteArray(1, Can);
    QTest::newRow("Abort button") << Ending::AbortButton << TransferResult::Aborted << 0
                                  << XModemState::ssAbort << QByteArray(1, Can);
    QTest::newRow("bad byte") << Ending::BadByte << TransferResult::BadResponse << 0
                              << XModemState::ssAbort << QByteArray(1, Can);
    QTest::newRow("line lost") << Ending::LineGone << TransferResult::LineLost << 0
                               << XModemState::ssLineLost << QByteArray();
}

void TestXModem::endingsAreReportedAsOutcomes()
{
    QFETCH(Ending, ending);
    QFETCH(TransferResult, result);
    QFETCH(int, cps);
    QFETCH(XModemState, endState);
    QFETCH(QByteArray, lastWritten);

    Recorder rec;
    const TransferImage image = imageOfBlocks(2);
    rec.sender.setImage(image);
    rec.sender.start();
    QCOMPARE(rec.reports, QStringList{"started"});
    QVERIFY(!rec.sender.outcome());
    if (ending != Ending::Silence)
        rec.incoming = QByteArray(1, Nak);
    switch (ending) {
    case Ending::Acknowledged:
        // Each block and EOT is answered one tick after it went out.
        rec.settle();
        for (int answer = 0; answer < 3; ++answer) {
            rec.ticks(1);
            rec.incoming += Ack;
            rec.settle();
        }
        break;
    case Ending::Silence:
        rec.ticks(200);
        break;
    case Ending::CanFromReceiver:
        rec.receiver = [&](const QByteArray &) { rec.incoming += Can; };
        rec.settle();
        break;
    case Ending::AbortButton:
        rec.settle();
        rec.sender.abort();
        rec.settle();
        break;
    case Ending::BadByte:
        rec.receiver = [&](const QByteArray &) { rec.incoming += 'A'; };
        rec.settle();
        break;
    case Ending::LineGone:
        rec.settle();
        rec.sender.lineLost();
        break;
    }
    QCOMPARE(rec.endings.size(), 1);
    QCOMPARE(rec.endings.at(0).result, result);
    QCOMPARE(rec.endings.at(0).charactersPerSecond, cps);
    QVERIFY(rec.sender.outcome());
    QCOMPARE(rec.sender.outcome()->result, result);
    QCOMPARE(rec.sender.outcome()->charactersPerSecond, cps);
    QVERIFY(!rec.sender.running());
    QCOMPARE(rec.sender.state(), endState);
    const QByteArray last = rec.written.isEmpty() ? QByteArray() : rec.written.last();
    QCOMPARE(last.size() == 1 ? last : QByteArray(), lastWritten);
    QCOMPARE(rec.reports.contains(QStringLiteral("bad response")), ending == Ending::BadByte);

    // Nothing more is reported once the transfer is over.
    const QStringList reports = rec.reports;
    const int written = int(rec.written.size());
    rec.ticks(300);
    QCOMPARE(rec.reports, reports);
    QCOMPARE(int(rec.written.size()), written);

    // Send again clears the outcome until the next ending.
    rec.sender.start();
    QVERIFY(!rec.sender.outcome());

    // So does a reset, back to the idle state, where nothing is taken.
    rec.sender.reset();
    QCOMPARE(rec.sender.state(), XModemState::ssIdle);
    QVERIFY(!rec.sender.running() && !rec.sender.finished());
    rec.incoming = QByteArray(1, Nak);
    QVERIFY(!rec.sender.pollLine());
    QCOMPARE(rec.incoming.size(), 1);
}

void TestXModem::progressCountsAcknowledgedBlocks()
{
    Recorder rec;
    const TransferImage image = imageOfBlocks(3);
    rec.sender.setImage(image);
    int answers = 0;
    // Block 2 is refused once; the count only grows with each ACK.
    rec.receiver = [&](const QByteArray &bytes) {
        rec.incoming += bytes.size() > 1 && ++answers == 2 ? Nak : Ack;
    };
    rec.incoming = QByteArray(1, Nak);
    rec.sender.start();
    rec.settle();
    QCOMPARE(rec.acknowledged, (QList<quint32>{1, 2, 3}));
    QCOMPARE(rec.written.size(), 5);
    QCOMPARE(rec.reports.first(), QStringLiteral("started"));
    QCOMPARE(rec.reports.last(), QStringLiteral("ended %1").arg(int(TransferResult::Success)));
    QVERIFY(rec.reports.contains(QStringLiteral("activity %1").arg(int(XModemActivity::SendingEot))));
}

QTEST_GUILESS_MAIN(TestXModem)
#include "tst_xmodem.moc"
