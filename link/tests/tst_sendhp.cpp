// SPDX-License-Identifier: MIT
#include "sendhp.h"

#include "gauge.h"
#include "paintcounter.h"
#include "ptyflood.h"
#include "secondreader.h"
#include "sendrig.h"
#include "statustext.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Runs the send dialog on a pseudo-terminal whose far end the test plays as the receiver. Showing
// the dialog opens the port and builds the image from the transfer file, so the file has to be
// written first. After Send, a NAK draws out block 1 and an ACK the next block, until the EOT is
// acknowledged. Handlers on PtyPair::received give these answers while the test waits in the event
// loop, and the rig records boxes and beeps for checking. SendToHP48() writes the transfer file
// itself, shows the dialog and deletes the file afterwards.
QByteArray frameOf(const QByteArray &image, int block)
{
    return xmodemFrame(image, quint32(block));
}

// A receiver that answers every whole frame and the EOT with ACK once it is
// armed, checking each frame against the image.
void ackEveryFrame(PtyPair &pty, const QByteArray &image, const bool &armed, QByteArray &seen)
{
    // The image is copied because callers pass a temporary. The other three are held by reference:
    // they must live as long as the signal can come, and a test can change armed later.
    QObject::connect(&pty, &PtyPair::received, [&pty, image, &armed, &seen] {
        seen += pty.takeReceived();
        // Bytes come in pieces, so a frame is taken once all 132 are there. An EOT is recognised
        // when it stands alone. While armed is false the bytes are just gathered and nothing is
        // answered.
        while (armed && (seen.size() >= 132 || seen == QByteArray(1, Eot))) {
            if (seen.startsWith(Eot)) {
                seen.remove(0, 1);
            } else {
                // The block to compare with is named by the frame's own number byte, so a repeated
                // block passes too. The byte wraps after 255, so images used here have to stay
                // below 256 blocks. A mismatch fails the test but leaves just this handler.
                QCOMPARE(seen.left(132), frameOf(image, quint8(seen.at(1))));
                seen.remove(0, 132);
            }
            pty.write(QByteArray(1, Ack));
        }
    });
}

// The end of a flood: once the noise has stopped, the receiver's NAK starts
// a transfer that succeeds with no further box, and the dialog closes.
void sendsOnceFloodIsOver(SendRig &rig, PtyFlood &flood)
{
    QTRY_VERIFY_WITH_TIMEOUT(flood.finished(), 20000);
    // The NAK is sent after the last of the noise, so it is the byte that starts the transfer.
    QVERIFY(rig.pty.write(QByteArray(1, Nak)));
    QTRY_VERIFY_WITH_TIMEOUT(rig.dialog.StatusLabel->text().startsWith(QStringLiteral("Success - ")),
                             20000);
    // The one box is from the failed attempt before the flood ended; the second attempt must add
    // none.
    QCOMPARE(rig.dialogs.boxes.size(), 1);
    rig.dialog.CloseButton->click();
    QVERIFY(!rig.dialog.isVisible());
}

// Counts the steps queued to the dialog for a later pass of the event loop.
class QueuedCalls : public QObject
{
public:
    // Watches the target's events through an event filter, so the dialog itself needs no change
    // for the count.
    explicit QueuedCalls(QObject *target) { target->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt delivers a queued call as a MetaCall event to the receiving object, while a direct
        // call makes no event and is not counted.
        if (event->type() == QEvent::MetaCall)
            ++count;
        // False lets the event go on to the dialog; true would swallow the step that was counted.
        return false;
    }
};

} // namespace

class TestSendToHP : public QObject
{
    Q_OBJECT
private slots:
    void controls();
    void showingOpensPortAndBuildsImage();
    void transferOverPty();
    void silenceTimesOut();
    void abortWhileWaiting();
    void canFromReceiver();
    void crcRequestThenBadAnswer();
    void lineVanishesMidTransfer();
    void lineVanishesBeforeSend();
    void sendsAgainAfterLostLine();
    void floodWhileWaitingForFirstNak();
    void floodWhileWaitingForBlockAnswer();
    void nakFloodWithoutReadingIsNoLoss();
    void secondReaderIsNoLoss();
    void progressPaintedOncePerTick();
    void blockFollowsAckAtOnce();
    void unusablePortPathClosesDialog_data();
    void unusablePortPathClosesDialog();
    void failedOpenStopsTheShowing();
    void commandDeletesTransferFile();
    void commandCannotWriteFile();
    void commandRefusesTooLongText();
};

void TestSendToHP::controls()
{
    SendRig rig;
    TSendToHP &d = rig.dialog;
    QCOMPARE(d.windowTitle(), QStringLiteral("Send file to HP"));
    QCOMPARE(d.size(), QSize(344, 117));
    // The title bar offers no way to close the dialog, which leaves its own controls to decide
    // when it may go.
    QVERIFY(!(d.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(d.windowFlags() & Qt::WindowSystemMenuHint));
    // The children are looked up by object name, so renaming one in the dialog fails here.
    auto *close = d.findChild<QPushButton *>("CloseButton");
    auto *send = d.findChild<QPushButton *>("SendButton");
    auto *abort = d.findChild<QPushButton *>("AbortButton");
    auto *timer = d.findChild<QTimer *>("BaudRateTimer");
    auto *gauge = d.findChild<Gauge *>("Gauge1");
    QVERIFY(close && send && abort && timer && gauge);
    QCOMPARE(close->text(), QStringLiteral("Close"));
    QCOMPARE(send->text(), QStringLiteral("Send"));
    QCOMPARE(abort->text(), QStringLiteral("Abort"));
    QVERIFY(!send->icon().isNull());
    QVERIFY(send->isEnabled());
    QVERIFY(!abort->isEnabled());
    QCOMPARE(timer->interval(), 150);
    // Waiting times are counted in ticks, so the tick has to keep its 150 ms; Qt's coarse timers
    // may be off by about 5 percent.
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    QVERIFY(!timer->isActive());
    QCOMPARE(d.findChild<QLabel *>("Label1")->text(), QStringLiteral("Status: "));
    // The named child and the public member have to be the same widget, not two labels.
    QCOMPARE(d.findChild<StatusText *>("StatusLabel"), d.StatusLabel);
    QCOMPARE(d.StatusLabel->text(), QString());
    QVERIFY(d.findChild<QWidget *>("Panel1"));
    QCOMPARE(gauge->parentWidget()->objectName(), QStringLiteral("Panel1"));
    QCOMPARE(gauge->orientation(), Qt::Horizontal);
    QCOMPARE(gauge->size(), QSize(308, 20));
    QCOMPARE(gauge->minimum(), 0);
    QCOMPARE(gauge->value(), 0);
}

void TestSendToHP::showingOpensPortAndBuildsImage()
{
    SendRig rig;
    QVERIFY(rig.writeTransferFile(QByteArray(300, 'q')));
    // Leaves a text behind, so that the empty label below proves that showing clears it.
    rig.dialog.StatusLabel->setText(QStringLiteral("old"));
    rig.dialog.show();
    QVERIFY(rig.port.isOpen());
    QCOMPARE(rig.dialog.StatusLabel->text(), QString());
    // 300 characters and the 13 bytes before them are 313, padded to 3 blocks or 384 bytes. The
    // gauge runs to the number of blocks.
    QCOMPARE(rig.dialog.xmodem().blockCount(), 3u);
    QCOMPARE(rig.dialog.xmodem().imageSize(), 384);
    QCOMPARE(rig.dialog.Gauge1->maximum(), 3);
    rig.dialog.CloseButton->click();
    QVERIFY(!rig.dialog.isVisible());
    QVERIFY(!rig.port.isOpen());
    // Closing drops the image, so the next showing has to build it again from the file.
    QCOMPARE(rig.dialog.xmodem().imageSize(), 0);
    QVERIFY(rig.dialogs.boxes.isEmpty());
}

void TestSendToHP::transferOverPty()
{
    SendRig rig;
    QByteArray text;
    for (int i = 0; i < 40; ++i)
        text += "<< 1 2 + >>\r\n";
    QVERIFY(rig.writeTransferFile(text));
    const QByteArray image = BuildTransferImage(text).bytes;
    // The 40 lines shrink to 12 characters each when CR LF becomes LF: 480 and 13 more are 493
    // bytes, which take 4 blocks.
    const int blocks = int(image.size() / 128);
    QByteArray seen;
    QList<int> gaugeAtAck;
    QObject::connect(&rig.pty, &PtyPair::received, [&] {
        seen += rig.pty.takeReceived();
        while (seen.size() >= 132 || seen == QByteArray(1, Eot)) {
            if (seen.startsWith(Eot)) {
                seen.remove(0, 1);
                rig.pty.write(QByteArray(1, Ack));
                continue;
            }
            // The number byte wraps, so 0 is read as block 256.
            const int block = quint8(seen.at(1)) == 0 ? 256 : quint8(seen.at(1));
            QCOMPARE(seen.left(132), frameOf(image, block));
            seen.remove(0, 132);
            // The gauge is read before the ACK goes out, when the block is sent but not yet
            // confirmed. With 4 blocks the values are 0, 1, 2, 3, which the loop further down
            // checks.
            gaugeAtAck << rig.dialog.Gauge1->value();
            rig.pty.write(QByteArray(1, Ack));
        }
    });
    rig.dialog.show();
    // The NAK is already on the line when Send is pressed, and it must still start the transfer.
    QVERIFY(rig.pty.write(QByteArray(1, Nak)));
    rig.dialog.SendButton->click();
    // These checks follow the click with no event loop between: the buttons and the timer have to
    // change within the click, not on a later step.
    QVERIFY(!rig.dialog.CloseButton->isEnabled());
    QVERIFY(rig.dialog.AbortButton->isEnabled());
    QVERIFY(rig.dialog.BaudRateTimer->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(rig.dialog.StatusLabel->text().startsWith(QStringLiteral("Success - ")),
                             20000);
    QVERIFY(rig.dialog.StatusLabel->text().endsWith(QStringLiteral(" cps")));
    QCOMPARE(rig.dialogs.beeps, (QList<unsigned>{0, 0, 0}));
    QCOMPARE(gaugeAtAck.size(), blocks);
    for (int i = 0; i < blocks; ++i)
        QCOMPARE(gaugeAtAck.at(i), i);
    // The gauge goes back to 0 at the end and does not stay full.
    QCOMPARE(rig.dialog.Gauge1->value(), 0);
    QVERIFY(rig.dialog.CloseButton->isEnabled());
    QVERIFY(rig.dialog.SendButton->isEnabled());
    QVERIFY(!rig.dialog.AbortButton->isEnabled());
    QVERIFY(!rig.dialog.BaudRateTimer->isActive());
    QVERIFY(rig.dialogs.boxes.isEmpty());
}

void TestSendToHP::silenceTimesOut()
{
    SendRig rig;
    QVERIFY(rig.writeTransferFile("abc"));
    rig.dialog.show();
    // The wait is counted in ticks and not in time: 200 ticks last 30 s at 150 ms, but about 0.2 s
    // at 1 ms.
    rig.dialog.BaudRateTimer->setInterval(1);
    rig.dialog.SendButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.dialogs.boxTexts(), QStringList{"TimeOut waiting for receiver..."},
                              20000);
    QCOMPARE(rig.dialogs.boxes.at(0).caption, QStringLiteral("Warning"));
    QCOMPARE(rig.dialogs.boxes.at(0).icon, BoxIcon::Warning);
    QCOMPARE(rig.dialogs.beeps, QList<unsigned>{0x30});
    QCOMPARE(rig.dialog.xmodem().waitTicks(), quint16(200));
    QCOMPARE(rig.dialog.StatusLabel->text(), QString());
    // Nothing was sent, not even a CAN: no receiver had answered.
    QCOMPARE(rig.pty.takeReceived(), QByteArray());
    QVERIFY(rig.dialog.SendButton->isEnabled());
}

void TestSendToHP::abortWhileWaiting()
{
    SendRig rig;
    QVERIFY(rig.writeTransferFile("abc"));
    rig.dialog.show();
    rig.dialog.SendButton->click();
    QTRY_COMPARE(rig.dialog.StatusLabel->text(), QStringLiteral("Waiting for receiver..."));
    // Escape must not close the dialog while it waits for the receiver.
    QTest::keyClick(&rig.dialog, Qt::Key_Escape);
    QVERIFY(rig.dialog.isVisible());
    rig.dialog.AbortButton->click();
    QByteArray far;
    // The expression is evaluated again on each try, so far gathers what has come until it
    // matches. The sender cancels with one CAN, where the receiving dialog sends two.
    QTRY_COMPARE(far += rig.pty.takeReceived(), QByteArray(1, Can));
    QCOMPARE(rig.dialog.StatusLabel->text(), QStringLiteral("Aborted"));
    QVERIFY(rig.dialogs.boxes.isEmpty());
    QVERIFY(rig.dialog.CloseButton->isEnabled());
}

void TestSendToHP::canFromReceiver()
{
    SendRig rig;
    QVERIFY(rig.writeTransferFile(QByteArray(500, 'z')));
    QByteArray far;
    QObject::connect(&rig.pty, &PtyPair::received, [&] {
        far += rig.pty.takeReceived();
        // At 132 bytes the first frame is complete. The size moves on with the next byte, so the
        // CAN is sent once.
        if (far.size() == 132)
            rig.pty.write(QByteArray(1, Can));
    });
    rig.dialog.show();
    rig.pty.write(QByteArray(1, Nak));
    rig.dialog.SendButton->click();
    QTRY_COMPARE(rig.dialog.StatusLabel->text(), QStringLiteral("Aborted"));
    // The frame and one more byte: the sender answers the receiver's CAN with a CAN of its own.
    QTRY_COMPARE(far.size(), 133);
    QCOMPARE(far.at(132), Can);
    QVERIFY(rig.dialogs.boxes.isEmpty());
}

void TestSendToHP::crcRequestThenBadAnswer()
{
    SendRig rig;
    QVERIFY(rig.writeTransferFile(QByteArray(200, 'b')));
    const QByteArray image = BuildTransferImage(QByteArray(200, 'b')).bytes;
    QByteArray far;
    QObject::connect(&rig.pty, &PtyPair::received, [&] {
        far += rig.pty.takeReceived();
        // The letter is neither ACK, NAK nor CAN, and as the answer to a block it ends the
        // transfer.
        if (far.size() == 132)
            rig.pty.write("A");
    });
    rig.dialog.show();
    // A receiver that wants CRC asks with C. The sender does not take this as a start: it goes on
    // waiting until the NAK for the plain checksum comes.
    rig.pty.write("C");
    rig.dialog.SendButton->click();
    QTRY_COMPARE(rig.dialog.StatusLabel->text(), QStringLiteral("Waiting for receiver..."));
    rig.pty.write(QByteArray(1, Nak));
    QTRY_COMPARE(rig.dialog.StatusLabel->text(), QStringLiteral("Aborted"));
    QTRY_COMPARE(far.size(), 133);
    // The frame has 132 bytes with a one-byte checksum; with a CRC it would be 133.
    QCOMPARE(far.left(132), frameOf(image, 1));
    QCOMPARE(far.at(132), Can);
    QCOMPARE(rig.dialogs.boxTexts(), QStringList{"Bad response received..."});
    QCOMPARE(rig.dialogs.boxes.at(0).caption, QStringLiteral("Warning"));
}

void TestSendToHP::lineVanishesBeforeSend()
{
    SendRig rig;
    QVERIFY(rig.writeTransferFile("abc"));
    rig.dialog.show();
    rig.pty.hangUp();
    QTRY_COMPARE(rig.dialog.StatusLabel->text(), QStringLiteral("Line lost"));
    // A lost line leaves nothing to send on, so Send goes off. As no transfer was running, the
    // status alone tells of it and no box appears.
    QVERIFY(!rig.dialog.SendButton->isEnabled());
    QVERIFY(rig.dialogs.boxes.isEmpty());
    rig.dialog.CloseButton->click();
    QVERIFY(!rig.dialog.isVisible());
    QVERIFY(rig.dialogs.boxes.isEmpty());
}

void TestSendToHP::lineVanishesMidTransfer()
{
    SendRig rig;
    QVERIFY(rig.writeTransferFile(QByteArray(1000, 'v')));
    bool hungUp = false;
    QObject::connect(&rig.pty, &PtyPair::received, [&] {
        // The flag is tested first, so after the hang-up has been set going the handler reads
        // nothing more and does not start a second one.
        if (!hungUp && rig.pty.takeReceived().size() > 0) {
            hungUp = true;
            // The hang-up waits for the next pass of the event loop, so the pair is not closed
            // inside the signal it is just sending.
            QTimer::singleShot(0, &rig.pty, &PtyPair::hangUp);
        }
    });
    rig.dialog.show();
    rig.pty.write(QByteArray(1, Nak));
    rig.dialog.SendButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.dialogs.boxTexts(), QStringList{"Serial line lost..."}, 10000);
    QCOMPARE(rig.dialog.StatusLabel->text(), QStringLiteral("Line lost"));
    QVERIFY(!rig.dialog.xmodem().running());
    QVERIFY(!rig.dialog.SendButton->isEnabled());
    QVERIFY(rig.dialog.CloseButton->isEnabled());
    QVERIFY(!rig.dialog.BaudRateTimer->isActive());
    rig.dialog.CloseButton->click();
    QVERIFY(!rig.dialog.isVisible());
    // Closing after the loss adds no second box.
    QCOMPARE(rig.dialogs.boxes.size(), 1);
}

void TestSendToHP::sendsAgainAfterLostLine()
{
    SendRig rig;
    const QByteArray text(150, 'r');
    QVERIFY(rig.writeTransferFile(text));
    rig.dialog.show();
    rig.pty.write(QByteArray(1, Nak));
    rig.dialog.SendButton->click();
    QByteArray far;
    // Waits for the whole first frame, so the line goes while the sender waits for its answer.
    QTRY_COMPARE((far += rig.pty.takeReceived()).size(), 132);
    rig.pty.hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(rig.dialogs.boxTexts(), QStringList{"Serial line lost..."}, 10000);
    rig.dialog.CloseButton->click();
    QVERIFY(!rig.dialog.isVisible());

    // The cable is back (here: a new pty as COM1); the next showing sends.
    PtyPair fresh;
    // The rig's settings are changed between the two showings, and the dialog has to take the
    // device from them anew when it opens the port.
    rig.settings.devices[0] = fresh.slavePath();
    bool armed = true;
    QByteArray seen;
    ackEveryFrame(fresh, BuildTransferImage(text).bytes, armed, seen);
    rig.dialog.show();
    // The loss had switched Send off; a new showing with an open port switches it on again.
    QVERIFY(rig.dialog.SendButton->isEnabled());
    fresh.write(QByteArray(1, Nak));
    rig.dialog.SendButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.dialog.StatusLabel->text().startsWith(QStringLiteral("Success - ")),
                             20000);
    // The count still includes the box for the lost line, so 1 means that the second transfer
    // brought none.
    QCOMPARE(rig.dialogs.boxes.size(), 1);
    rig.dialog.CloseButton->click();
    QVERIFY(!rig.dialog.isVisible());
}

void TestSendToHP::floodWhileWaitingForFirstNak()
{
    SendRig rig;
    const QByteArray text(200, 'f');
    QVERIFY(rig.writeTransferFile(text));
    rig.dialog.show();
    rig.dialog.BaudRateTimer->setInterval(1);
    rig.dialog.SendButton->click();
    PtyFlood flood(rig.pty, noise());
    flood.start();
    // Noise is not an answer while the first NAK is awaited, but it must not put off the time-out
    // either: the 200 ticks run out although bytes keep coming.
    QTRY_COMPARE_WITH_TIMEOUT(rig.dialogs.boxTexts(), QStringList{"TimeOut waiting for receiver..."},
                              20000);
    // No block may go out on the strength of noise.
    QCOMPARE(rig.pty.takeReceived(), QByteArray());
    QVERIFY(rig.dialog.SendButton->isEnabled());
    QVERIFY(rig.dialog.CloseButton->isEnabled());

    // The noise still coming is dropped by the next Send, which then sends
    // the whole text.
    bool armed = true;
    QByteArray seen;
    ackEveryFrame(rig.pty, BuildTransferImage(text).bytes, armed, seen);
    // At 1 ms a tick the second wait could run out before the noise ends, so the normal tick is
    // set again before Send.
    rig.dialog.BaudRateTimer->setInterval(TickMilliseconds);
    rig.dialog.SendButton->click();
    sendsOnceFloodIsOver(rig, flood);
}

void TestSendToHP::floodWhileWaitingForBlockAnswer()
{
    SendRig rig;
    const QByteArray text(300, 'g');
    const QByteArray image = BuildTransferImage(text).bytes;
    QVERIFY(rig.writeTransferFile(text));
    PtyFlood flood(rig.pty, noise());
    // Unarmed, the helper gathers block 1 without an ACK, which leaves the sender waiting for the
    // answer that the flood is about to give.
    bool armed = false;
    QByteArray seen;
    ackEveryFrame(rig.pty, image, armed, seen);
    // Connected after ackEveryFrame(), so it runs second and finds the new bytes already in seen.
    // The flood starts when the first frame is complete.
    QObject::connect(&rig.pty, &PtyPair::received, [&] {
        if (!armed && seen.size() == 132)
            flood.start();
    });
    rig.dialog.show();
    QVERIFY(rig.pty.write(QByteArray(1, Nak)));
    rig.dialog.SendButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(rig.dialog.StatusLabel->text(), QStringLiteral("Aborted"), 20000);
    // Here noise ends the transfer at once, unlike before the first NAK: after a block, a byte
    // that is no valid answer is a bad response.
    QCOMPARE(rig.dialogs.boxTexts(), QStringList{"Bad response received..."});
    // Block 1 went out once and one CAN followed; the rest of the noise drew nothing more.
    QTRY_COMPARE(seen, frameOf(image, 1) + Can);
    QVERIFY(rig.dialog.SendButton->isEnabled());
    QVERIFY(rig.dialog.CloseButton->isEnabled());
    QVERIFY(!rig.dialog.BaudRateTimer->isActive());

    // The old frame and CAN have to go before the helper is armed, or it would take them for the
    // start of the new transfer and acknowledge them.
    seen.clear();
    armed = true;
    rig.dialog.SendButton->click();
    sendsOnceFloodIsOver(rig, flood);
}

void TestSendToHP::nakFloodWithoutReadingIsNoLoss()
{
    // The receiver pours NAKs in and reads nothing back: every NAK asks for
    // block 1 again, the output queue fills up and waits for the line.
    SendRig rig;
    const QByteArray text(300, 'n');
    QVERIFY(rig.writeTransferFile(text));
    const QByteArray image = BuildTransferImage(text).bytes;
    rig.dialog.show();
    rig.dialog.SendButton->click();
    // Reading stops after Send, so what the dialog writes piles up in the line and then in its own
    // output queue.
    rig.pty.setReading(false);
    // Answering 20000 NAKs with a block of 132 bytes each would make about 2.6 million bytes, far
    // more than a pseudo-terminal holds.
    PtyFlood flood(rig.pty, QByteArray(20000, Nak));
    flood.start();
    QTRY_VERIFY_WITH_TIMEOUT(flood.finished(), 20000);
    // Every NAK taken, the sender waits for the next answer.
    QTRY_VERIFY_WITH_TIMEOUT(rig.port.bytesWaiting() == 0
                                 && rig.dialog.StatusLabel->text()
                                     == QStringLiteral("Waiting for receiver..."),
                             20000);
    // An output queue that cannot drain is not a lost line: no box, the port stays open and Abort
    // still works.
    QVERIFY(rig.dialogs.boxes.isEmpty());
    QVERIFY(rig.port.isOpen());
    QVERIFY(rig.dialog.AbortButton->isEnabled());

    // When the receiver reads again, whole copies of block 1 come out, and
    // the line still carries the CAN of an Abort.
    rig.pty.setReading(true);
    QByteArray far;
    QTRY_VERIFY_WITH_TIMEOUT((far += rig.pty.takeReceived()).size() >= 132, 10000);
    rig.dialog.AbortButton->click();
    QTRY_COMPARE(rig.dialog.StatusLabel->text(), QStringLiteral("Aborted"));
    // What has been gathered is looked at first, as the CAN may already be in it; otherwise more
    // is read.
    QTRY_VERIFY(far.endsWith(Can) || (far += rig.pty.takeReceived()).endsWith(Can));
    // Without the final CAN the length has to be a multiple of 132, so no frame was cut short by
    // the full queue or by the abort.
    QCOMPARE((far.size() - 1) % 132, 0);
    // The condition leaves out the CAN at the end: with 265 bytes the loop takes the frames at 0
    // and 132 and stops at 264.
    for (qsizetype at = 0; at + 132 < far.size(); at += 132)
        QCOMPARE(far.mid(at, 132), frameOf(image, 1));
    QVERIFY(rig.dialogs.boxes.isEmpty());
    QVERIFY(rig.dialog.SendButton->isEnabled());
}

void TestSendToHP::secondReaderIsNoLoss()
{
    // Another program on the device takes the receiver's first answers; the
    // reads that find nothing are no answer, and the transfer goes through
    // once the line is the dialog's alone.
    SendRig rig;
    // Reads from the same device as the dialog, so an arriving byte goes to one of the two and the
    // other finds nothing.
    SecondReader other(rig.pty.slaveHolderFd());
    const QByteArray text(300, 'r');
    QVERIFY(rig.writeTransferFile(text));
    rig.dialog.show();
    rig.dialog.SendButton->click();
    // One answer at a time, each taken by one of the two before the next.
    QSignalSpy reachedLine(&rig.port, &SerialLine::bytesArrived);
    // C keeps the sender waiting without starting a transfer, so it can be sent again and again.
    // After the i-th one the bytes taken by the other reader and the arrivals at the dialog's line
    // have to add up to i before the next is sent.
    for (int i = 1; i <= 30; ++i) {
        QVERIFY(rig.pty.write("C"));
        QVERIFY(QTest::qWaitFor([&] { return other.taken + reachedLine.count() == i; }));
    }
    // If the other reader had got nothing, the test would have shown nothing.
    QVERIFY(other.taken > 0);
    QVERIFY(rig.dialogs.boxes.isEmpty());
    QVERIFY(rig.port.isOpen());
    QCOMPARE(rig.dialog.StatusLabel->text(), QStringLiteral("Waiting for receiver..."));

    other.stop();
    bool armed = true;
    QByteArray seen;
    ackEveryFrame(rig.pty, BuildTransferImage(text).bytes, armed, seen);
    QVERIFY(rig.pty.write(QByteArray(1, Nak)));
    QTRY_VERIFY_WITH_TIMEOUT(rig.dialog.StatusLabel->text().startsWith(QStringLiteral("Success - ")),
                             20000);
    QVERIFY(rig.dialogs.boxes.isEmpty());
}

void TestSendToHP::progressPaintedOncePerTick()
{
    // 120 blocks on an unpaced line take a few ticks at most; the status
    // text and the gauge change with every block, but each is painted no
    // more than once per tick and once at the end.
    SendRig rig;
    // 15340 characters and 13 bytes before them are 15353, just under the 15360 of 120 blocks.
    const QByteArray text(120 * 128 - 20, 'p');
    QVERIFY(rig.writeTransferFile(text));
    const QByteArray image = BuildTransferImage(text).bytes;
    bool armed = true;
    QByteArray seen;
    ackEveryFrame(rig.pty, image, armed, seen);
    rig.dialog.show();
    // A widget that is not on the screen is not painted, so the counting starts once the window is
    // exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&rig.dialog));
    QWidget *status = rig.dialog.findChild<QWidget *>(QStringLiteral("StatusLabel"));
    QWidget *gauge = rig.dialog.findChild<QWidget *>(QStringLiteral("Gauge1"));
    QVERIFY(status && gauge);
    PaintCounter statusPaints(status);
    PaintCounter gaugePaints(gauge);
    int ticks = 0;
    // Real ticks are counted, because how many the transfer takes depends on the speed of the
    // machine.
    QObject::connect(rig.dialog.BaudRateTimer, &QTimer::timeout, [&ticks] { ++ticks; });
    QVERIFY(rig.pty.write(QByteArray(1, Nak)));
    rig.dialog.SendButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.dialog.StatusLabel->text().startsWith(QStringLiteral("Success - ")),
                             20000);
    QVERIFY(!rig.dialog.BaudRateTimer->isActive());
    // Paints that were requested but not yet carried out are done now, so that the last one is in
    // the count.
    deliverRequestedPaints();
    QVERIFY2(statusPaints.paints <= ticks + 2,
             qPrintable(
                 QStringLiteral("%1 paints of the status in %2 ticks").arg(statusPaints.paints).arg(ticks)));
    QVERIFY2(gaugePaints.paints <= ticks + 2,
             qPrintable(
                 QStringLiteral("%1 paints of the gauge in %2 ticks").arg(gaugePaints.paints).arg(ticks)));
    // The end is on the screen.
    QVERIFY(statusPaints.paints >= 1);
    QCOMPARE(rig.dialog.Gauge1->value(), 0);
}

void TestSendToHP::blockFollowsAckAtOnce()
{
    // The receiver answers each block only once it is complete, so no byte
    // is ever waiting: every block after an ACK goes out from the handler
    // of the ACK's arrival, without a step queued for later.
    SendRig rig;
    // 7660 characters and 13 bytes before them are 7673, just under the 7680 of 60 blocks.
    const QByteArray text(60 * 128 - 20, 'q');
    QVERIFY(rig.writeTransferFile(text));
    const QByteArray image = BuildTransferImage(text).bytes;
    bool armed = true;
    QByteArray seen;
    ackEveryFrame(rig.pty, image, armed, seen);
    rig.dialog.show();
    QVERIFY(rig.pty.write(QByteArray(1, Nak)));
    // Installed after showing, so steps queued by the showing and already delivered are not
    // counted.
    QueuedCalls queued(&rig.dialog);
    rig.dialog.SendButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.dialog.StatusLabel->text().startsWith(QStringLiteral("Success - ")),
                             20000);
    // Send itself queues the first step.
    QVERIFY2(queued.count <= 2,
             qPrintable(QStringLiteral("%1 steps queued for 60 blocks").arg(queued.count)));
}

void TestSendToHP::unusablePortPathClosesDialog_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("no such path") << "nothing";
    QTest::newRow("a directory") << "directory";
    QTest::newRow("a regular file") << "file";
}

void TestSendToHP::unusablePortPathClosesDialog()
{
    QFETCH(QString, what);
    SendRig rig;
    const QString path = rig.dir.filePath(QStringLiteral("ttyS9"));
    if (what == QLatin1String("directory")) {
        QVERIFY(QDir().mkdir(path));
    } else if (what == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content is compared again at the end, to show that trying the file as a port did not
        // change it.
        QVERIFY(file.write("not a port") == 10);
    }
    rig.settings.devices[0] = path;
    QVERIFY(rig.writeTransferFile("abc"));
    rig.dialog.show();
    // The dialog may go on a later pass of the event loop, after show() has returned, so the test
    // waits for it.
    QTRY_VERIFY(!rig.dialog.isVisible());
    QCOMPARE(rig.dialog.result(), int(QDialog::Rejected));
    // Two boxes come, in this order: the failure to open, then the failure to close a port that
    // was never open.
    QCOMPARE(rig.dialogs.boxes.size(), 2);
    QCOMPARE(rig.dialogs.boxes.at(0).caption, QStringLiteral("InitComPort:OpenComm failure"));
    // The advice, then the device and what the system found wrong with it.
    const QString opened = rig.dialogs.boxes.at(0).text;
    QVERIFY2(opened.startsWith(
                 QStringLiteral("Troubleshooting: Try a different COM port.\n%1: ").arg(path)),
             qPrintable(opened));
    QCOMPARE(rig.dialogs.boxes.at(1).caption, QStringLiteral("CloseComm failure!"));
    QCOMPARE(rig.dialogs.boxes.at(1).text, QStringLiteral("Troubleshooting: Try a different COM port."));
    // The serial line's boxes are plain: no icon, OK alone, owned by no window.
    for (const MessageBoxRequest &box : rig.dialogs.boxes) {
        QCOMPARE(box.icon, BoxIcon::None);
        QCOMPARE(box.buttons, BoxButtons::Ok);
        QVERIFY(box.owner == nullptr);
    }
    QVERIFY(!rig.port.isOpen());
    if (what == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not a port"));
    }
}

void TestSendToHP::failedOpenStopsTheShowing()
{
    // A port that does not open ends the showing there: no image is read,
    // nothing listens to the line, and the dialog goes with its two boxes.
    SendRig rig;
    rig.settings.devices[0] = rig.dir.filePath(QStringLiteral("no-such-tty"));
    QVERIFY(rig.writeTransferFile("abc"));
    rig.dialog.show();
    // Read straight after show(), before any event is handled: a showing that went on would have
    // built one block from the file by now.
    QCOMPARE(rig.dialog.xmodem().blockCount(), 0u);
    QCOMPARE(rig.dialog.xmodem().imageSize(), 0);
    QTRY_VERIFY(!rig.dialog.isVisible());
    QCOMPARE(rig.dialogs.boxes.size(), 2);
}

void TestSendToHP::commandDeletesTransferFile()
{
    SendRig rig;
    const QString file = rig.programDir + QStringLiteral("temphp.$$$");
    bool existedWhileUp = false;
    // Queued before the command is called, as the command does not return until the dialog has
    // closed. The step runs in the dialog's own event loop, looks at the file and presses Close.
    QTimer::singleShot(0, &rig.dialog, [&] {
        // The short text makes one block, so the count shows that the image was built from the
        // file while it existed.
        existedWhileUp = rig.dialog.isVisible() && QFile::exists(file)
            && rig.dialog.xmodem().blockCount() == 1;
        rig.dialog.CloseButton->click();
    });
    SendToHP48(rig.dialog, "abc\r\nde", rig.dialogs);
    QVERIFY(existedWhileUp);
    // The file goes after the dialog has closed, even though nothing was sent.
    QVERIFY(!QFile::exists(file));
    QVERIFY(!rig.port.isOpen());
}

void TestSendToHP::commandCannotWriteFile()
{
    SendRig rig;
    // A dialog of its own, with a folder that does not exist. The slash is added because the file
    // name is simply appended to the folder.
    auto dialog = std::make_unique<TSendToHP>(rig.port, rig.dialogs,
                                              rig.dir.filePath(QStringLiteral("gone")) + '/');
    bool shown = false;
    QTimer::singleShot(0, dialog.get(), [&] {
        // If the dialog did come up, this closes it, so the test fails at the check below and does
        // not hang.
        if (dialog->isVisible()) {
            shown = true;
            dialog->CloseButton->click();
        }
    });
    SendToHP48(*dialog, "abc", rig.dialogs);
    QCOMPARE(rig.dialogs.boxTexts(),
             QStringList{QStringLiteral("Cannot create file ") + dialog->transferFolder()
                         + QStringLiteral("temphp.$$$.")});
    QCOMPARE(rig.dialogs.boxes.at(0).caption, QStringLiteral("Tarvik for Windows"));
    // The command returned without running an event loop, so the queued step is still waiting. It
    // has to run now, or shown would be false whatever happened.
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QVERIFY(!rig.port.isOpen());
}

// A text whose length the string's field cannot hold is refused before
// anything is written or sent.
void TestSendToHP::commandRefusesTooLongText()
{
    SendRig rig;
    bool shown = false;
    QTimer::singleShot(0, &rig.dialog, [&] {
        if (rig.dialog.isVisible()) {
            shown = true;
            rig.dialog.CloseButton->click();
        }
    });
    // One character more than the limit named in the message, 524285.
    SendToHP48(rig.dialog, QByteArray(524286, 'x'), rig.dialogs);
    QCOMPARE(rig.dialogs.boxTexts(),
             QStringList{QStringLiteral("Text too long to send: 524286 characters, at most 524285.")});
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    // The refusal comes before the transfer file is created, so there is nothing to delete.
    QVERIFY(!QFile::exists(rig.programDir + QStringLiteral("temphp.$$$")));
    QVERIFY(!rig.port.isOpen());
}

QTEST_MAIN(TestSendToHP)
#include "tst_sendhp.moc"
