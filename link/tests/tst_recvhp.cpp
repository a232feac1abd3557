// SPDX-License-Identifier: MIT
#include "recvhp.h"

#include "recvrig.h"
#include "receivedobject.h"
#include "transferimage.h"
#include "testfiles.h"
#include "xmodem.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

namespace {

// Runs the receive dialog on a pseudo-terminal whose far end the test plays as the sending
// calculator. A transfer test shows the dialog, waits for its NAK, writes XMODEM frames and waits
// for ACK or CAN, then checks labels, buttons, the receiver's state and the boxes the rig
// recorded. FarEnd keeps the bytes that came back, so a test must take() old answers before it
// waits for the same byte again. Tests of the whole command answer from a signal handler instead,
// and those of openReceivedObject() pass bytes straight in, with no transfer at all.
QByteArray textOfLines(int bytes)
{
    QByteArray text;
    for (int i = 0; text.size() < bytes; ++i)
        text += "\xab " + QByteArray::number(i) + " \x8d X \xbb\r\n";
    return text.left(bytes);
}

// The calculator's side of one transfer: everything the dialog wrote
// since the last look, gathered until it holds what the test waits for.
struct FarEnd
{
    explicit FarEnd(PtyPair &pair) : pty(pair) {}

    PtyPair &pty;
    QByteArray seen;

    // Runs the event loop while it waits, which lets the dialog, living in the same thread, read
    // and answer. The bytes must stand together in what was gathered, and a match does not remove
    // them: a second wait for the same byte succeeds at once unless take() came between.
    bool waitFor(const QByteArray &bytes, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                seen += pty.takeReceived();
                return seen.contains(bytes);
            },
            timeoutMs);
    }
    // What came since the last take.
    QByteArray take()
    {
        seen += pty.takeReceived();
        // Hands over what was gathered and leaves seen empty for the next wait.
        return std::exchange(seen, QByteArray());
    }
};

} // namespace

class TestReceiveFromHP : public QObject
{
    Q_OBJECT
private slots:
    void listensAtOnce();
    void closeWhileListeningCancels();
    void receivesAString();
    void damagedBlockIsAskedAgain_data();
    void damagedBlockIsAskedAgain();
    void repeatedBlockIsDropped();
    void blockOutOfSequenceCancels();
    void senderCancels();
    void silenceBetweenBlocks();
    void lineVanishes();
    void abortSendsTwoCans();
    void tooLargeKeepsNothing();
    void commandOpensTheText();
    void stringArrivesExactly();
    void asciiFormOpensTranslated();
    void otherObjectIsOfferedForSaving_data();
    void otherObjectIsOfferedForSaving();
    void savingCanBeDeclined();
    void saveFailureIsReported();
    void failedSaveOffersTheDialogAgain_data();
    void failedSaveOffersTheDialogAgain();
    void portFailureClosesTheDialog();
    void portFailureAfterATransferOpensNothing();
};

void TestReceiveFromHP::listensAtOnce()
{
    ReceiveRig rig;
    QVERIFY(rig.pty.isValid());
    // Ticks of 5 ms make the repeated NAKs below come quickly.
    rig.dialog.setTickMilliseconds(5);
    rig.dialog.show();
    QVERIFY(rig.port.isOpen());
    FarEnd far(rig.pty);
    QVERIFY(far.waitFor(QByteArray(1, Nak)));
    QCOMPARE(rig.dialog.windowTitle(), QStringLiteral("Receive file from HP"));
    QCOMPARE(rig.dialog.StatusLabel->text(), QStringLiteral("Waiting for sender..."));
    QCOMPARE(rig.dialog.ProgressLabel->text(), QStringLiteral("Blocks: 0    Bytes: 0"));
    QVERIFY(rig.dialog.AbortButton->isEnabled());
    QVERIFY(rig.dialog.CloseButton->isEnabled());
    // The NAK comes again while nobody answers.
    QVERIFY(far.waitFor(QByteArray(3, Nak)));
    QVERIFY(far.take().count(Nak) >= 3);
    // click() runs the abort before it returns, so the status can be compared at once; the two
    // CANs still have to cross the line and are waited for.
    rig.dialog.AbortButton->click();
    QCOMPARE(rig.dialog.StatusLabel->text(), QStringLiteral("Aborted"));
    QVERIFY(far.waitFor(QByteArray(2, Can)));
    QVERIFY(!rig.dialog.AbortButton->isEnabled());
    // With the receive over, Escape closes the dialog, and closing it also closes the port.
    QTest::keyClick(&rig.dialog, Qt::Key_Escape);
    QVERIFY(!rig.dialog.isVisible());
    QVERIFY(!rig.port.isOpen());
    QVERIFY(rig.dialogs.boxes.isEmpty());
}

void TestReceiveFromHP::closeWhileListeningCancels()
{
    ReceiveRig rig;
    rig.dialog.show();
    FarEnd far(rig.pty);
    QVERIFY(far.waitFor(QByteArray(1, Nak)));
    // Clears the NAKs of the listening phase before Close is tried.
    far.take();
    rig.dialog.CloseButton->click();
    QVERIFY(!rig.dialog.isVisible());
    // The CANs arrive although the dialog is already hidden: closing while it listens counts as an
    // abort and tells the sender before the port goes.
    QVERIFY(far.waitFor(QByteArray(2, Can)));
    QCOMPARE(rig.dialog.xmodem().state(), XModemReceiveState::Aborted);
}

void TestReceiveFromHP::receivesAString()
{
    ReceiveRig rig;
    const QByteArray text = textOfLines(300);
    const TransferImage image = BuildTransferImage(text);
    // The 300 bytes hold 25 CR LF pairs, which the image keeps as single LFs: 275 characters and
    // 13 bytes before them make 288, padded to 3 blocks of 128.
    QCOMPARE(image.BlockCount, 3u);
    rig.dialog.show();
    FarEnd far(rig.pty);
    QVERIFY(far.waitFor(QByteArray(1, Nak)));
    far.take();
    for (quint32 n = 1; n <= image.BlockCount; ++n) {
        QVERIFY(rig.pty.write(xmodemFrame(image.bytes, n)));
        QVERIFY(far.waitFor(QByteArray(1, Ack)));
        // Exactly one byte may have come back for the block, so a stray NAK or a second ACK fails
        // here.
        QCOMPARE(far.take(), QByteArray(1, Ack));
        QTRY_COMPARE(rig.dialog.ProgressLabel->text(),
                     QStringLiteral("Blocks: %1    Bytes: %2").arg(n).arg(n * 128));
        // While blocks come in, the dialog stays up.
        QVERIFY(!rig.dialog.CloseButton->isEnabled());
        // Escape must not get round the disabled Close button while blocks are coming in.
        QTest::keyClick(&rig.dialog, Qt::Key_Escape);
        QVERIFY(rig.dialog.isVisible());
    }
    QVERIFY(rig.pty.write(QByteArray(1, Eot)));
    // The buffer was emptied after the last block, so this ACK can only be the answer to the EOT.
    QVERIFY(far.waitFor(QByteArray(1, Ack)));
    QTRY_VERIFY(rig.dialog.StatusLabel->text().startsWith(QStringLiteral("Success - ")));
    QVERIFY(rig.dialog.StatusLabel->text().endsWith(QStringLiteral(" cps")));
    QVERIFY(rig.dialog.CloseButton->isEnabled());
    QVERIFY(rig.dialog.CloseButton->isDefault());
    QVERIFY(!rig.dialog.AbortButton->isEnabled());
    QCOMPARE(rig.dialogs.beeps, QList<unsigned>({0, 0, 0}));
    QVERIFY(rig.dialogs.boxes.isEmpty());
    // What is kept is the whole image with its padding, not just the text.
    QCOMPARE(rig.dialog.takeReceived(), image.bytes);
    QTest::keyClick(&rig.dialog, Qt::Key_Escape);
    QVERIFY(!rig.dialog.isVisible());
}

void TestReceiveFromHP::damagedBlockIsAskedAgain_data()
{
    QTest::addColumn<int>("offset");
    // A frame has 132 bytes: the start byte, the block number, its complement, 128 data bytes and
    // the checksum. Offset 131 is therefore the checksum and offset 2 the complement.
    QTest::newRow("bad checksum") << 131;
    QTest::newRow("wrong complement") << 2;
}

void TestReceiveFromHP::damagedBlockIsAskedAgain()
{
    QFETCH(int, offset);
    ReceiveRig rig;
    const TransferImage image = BuildTransferImage(textOfLines(200));
    // The NAK follows a quiet second: 7 ticks, here of 5 ms.
    rig.dialog.setTickMilliseconds(5);
    rig.dialog.show();
    FarEnd far(rig.pty);
    QVERIFY(far.waitFor(QByteArray(1, Nak)));
    far.take();
    QVERIFY(rig.pty.write(xmodemFrame(image.bytes, 1)));
    QVERIFY(far.waitFor(QByteArray(1, Ack)));
    far.take();
    QByteArray bad = xmodemFrame(image.bytes, 2);
    // XOR with a value other than zero changes the byte whatever it was, so the frame is sure to
    // be damaged.
    bad[offset] = char(bad.at(offset) ^ 0x5a);
    QVERIFY(rig.pty.write(bad));
    QVERIFY(far.waitFor(QByteArray(1, Nak)));
    // One damaged frame brings a single NAK, not one for each bad byte.
    QCOMPARE(far.take(), QByteArray(1, Nak));
    QVERIFY(rig.pty.write(xmodemFrame(image.bytes, 2)));
    QVERIFY(far.waitFor(QByteArray(1, Ack)));
    far.take();
    QVERIFY(rig.pty.write(QByteArray(1, Eot)));
    QTRY_VERIFY(rig.dialog.xmodem().finished());
    QCOMPARE(rig.dialog.xmodem().state(), XModemReceiveState::Received);
    // The equal image shows that nothing of the damaged frame was kept.
    QCOMPARE(rig.dialog.takeReceived(), image.bytes);
}

void TestReceiveFromHP::repeatedBlockIsDropped()
{
    ReceiveRig rig;
    const TransferImage image = BuildTransferImage(textOfLines(200));
    rig.dialog.show();
    FarEnd far(rig.pty);
    QVERIFY(far.waitFor(QByteArray(1, Nak)));
    far.take();
    // The calculator missed the first ACK and sends block 1 again.
    QVERIFY(rig.pty.write(xmodemFrame(image.bytes, 1) + xmodemFrame(image.bytes, 1)));
    // The repeat is acknowledged like a new block, or the sender would go on repeating it, but its
    // data is dropped.
    QVERIFY(far.waitFor(QByteArray(2, Ack)));
    far.take();
    // The last block and the EOT go out in one write; the two ACKs show that both are found in one
    // run of bytes.
    QVERIFY(rig.pty.write(xmodemFrame(image.bytes, 2) + QByteArray(1, Eot)));
    QVERIFY(far.waitFor(QByteArray(2, Ack)));
    QTRY_COMPARE(rig.dialog.xmodem().state(), XModemReceiveState::Received);
    // Three frames came in, yet the progress counts 2 blocks and 256 bytes: the repeat is left
    // out.
    QCOMPARE(rig.dialog.ProgressLabel->text(), QStringLiteral("Blocks: 2    Bytes: 256"));
    QCOMPARE(rig.dialog.takeReceived(), image.bytes);
}

void TestReceiveFromHP::blockOutOfSequenceCancels()
{
    ReceiveRig rig;
    // 400 bytes of text make an image of three blocks, so a genuine block 3 exists to send in
    // place of block 2.
    const TransferImage image = BuildTransferImage(textOfLines(400));
    rig.dialog.show();
    FarEnd far(rig.pty);
    QVERIFY(far.waitFor(QByteArray(1, Nak)));
    far.take();
    QVERIFY(rig.pty.write(xmodemFrame(image.bytes, 1) + xmodemFrame(image.bytes, 3)));
    // The wait asks for the three bytes in a row: the ACK of block 1, then at once the two CANs,
    // with no NAK to ask for block 2.
    QVERIFY(far.waitFor(QByteArray(1, Ack) + QByteArray(2, Can)));
    QTRY_COMPARE(rig.dialogs.boxTexts(), QStringList{"Block out of sequence..."});
    QCOMPARE(rig.dialogs.boxes.at(0).caption, QStringLiteral("Warning"));
    QCOMPARE(rig.dialog.StatusLabel->text(), QStringLiteral("Aborted"));
    QVERIFY(rig.dialog.CloseButton->isEnabled());
    QVERIFY(!rig.dialog.AbortButton->isEnabled());
    // Block 1 was good and acknowledged, but a transfer that fails hands out none of its data.
    QVERIFY(rig.dialog.takeReceived().isEmpty());
}

void TestReceiveFromHP::senderCancels()
{
    ReceiveRig rig;
    const TransferImage image = BuildTransferImage(textOfLines(200));
    rig.dialog.show();
    FarEnd far(rig.pty);
    QVERIFY(far.waitFor(QByteArray(1, Nak)));
    QVERIFY(rig.pty.write(xmodemFrame(image.bytes, 1)));
    QVERIFY(far.waitFor(QByteArray(1, Ack)));
    far.take();
    QVERIFY(rig.pty.write(QByteArray(2, Can)));
    QTRY_COMPARE(rig.dialog.StatusLabel->text(), QStringLiteral("Aborted"));
    // The status text is the same as for the user's abort; the state tells who ended the transfer.
    QCOMPARE(rig.dialog.xmodem().state(), XModemReceiveState::SenderCancelled);
    QVERIFY(rig.dialogs.boxes.isEmpty());
    QVERIFY(rig.dialog.CloseButton->isEnabled());
    // The sender has gone: no CAN goes back. A mark written to the line now
    // reaches the far end after everything the dialog has written.
    QCOMPARE(::write(rig.pty.slaveHolderFd(), "!", 1), 1);
    QVERIFY(far.waitFor("!"));
    // The buffer was emptied before the sender's CANs went out, so it holds just what the dialog
    // wrote after them.
    QVERIFY(!far.take().contains(Can));
}

void TestReceiveFromHP::silenceBetweenBlocks()
{
    ReceiveRig rig;
    const TransferImage image = BuildTransferImage(textOfLines(200));
    // Ticks of 5 ms: the 10 s of the calculator's pace pass in a third of a second.
    rig.dialog.setTickMilliseconds(5);
    rig.dialog.show();
    FarEnd far(rig.pty);
    QVERIFY(far.waitFor(QByteArray(1, Nak)));
    QVERIFY(rig.pty.write(xmodemFrame(image.bytes, 1)));
    QVERIFY(far.waitFor(QByteArray(1, Ack)));
    QTRY_COMPARE(rig.dialogs.boxTexts(), QStringList{"TimeOut waiting for sender..."});
    // On a time-out the receiver cancels by itself, so a sender that is merely slow learns that
    // nobody listens any more.
    QVERIFY(far.waitFor(QByteArray(2, Can)));
    QCOMPARE(rig.dialogs.beeps, QList<unsigned>{unsigned(BeepKind::Exclamation)});
    QCOMPARE(rig.dialog.StatusLabel->text(), QString());
    QCOMPARE(rig.dialog.xmodem().outcome().result, TransferResult::TimedOut);
    QVERIFY(!rig.dialog.ReceiveTimer->isActive());
    QVERIFY(rig.dialog.CloseButton->isEnabled());
}

void TestReceiveFromHP::lineVanishes()
{
    ReceiveRig rig;
    const TransferImage image = BuildTransferImage(textOfLines(200));
    rig.dialog.show();
    FarEnd far(rig.pty);
    QVERIFY(far.waitFor(QByteArray(1, Nak)));
    QVERIFY(rig.pty.write(xmodemFrame(image.bytes, 1)));
    QVERIFY(far.waitFor(QByteArray(1, Ack)));
    // Hanging up after an acknowledged block makes this a loss in the middle of a transfer, which
    // must end it without waiting for the silence to run out.
    rig.pty.hangUp();
    QTRY_COMPARE_WITH_TIMEOUT(rig.dialogs.boxTexts(), QStringList{"Serial line lost..."}, 10000);
    QCOMPARE(rig.dialog.StatusLabel->text(), QStringLiteral("Line lost"));
    QCOMPARE(rig.dialog.xmodem().state(), XModemReceiveState::LineLost);
    QVERIFY(rig.dialog.CloseButton->isEnabled());
    rig.dialog.CloseButton->click();
    QVERIFY(!rig.dialog.isVisible());
    // Closing after the loss must not add a box, although the device behind the port is gone.
    QCOMPARE(rig.dialogs.boxes.size(), 1);
}

void TestReceiveFromHP::abortSendsTwoCans()
{
    ReceiveRig rig;
    const TransferImage image = BuildTransferImage(textOfLines(200));
    rig.dialog.show();
    FarEnd far(rig.pty);
    QVERIFY(far.waitFor(QByteArray(1, Nak)));
    QVERIFY(rig.pty.write(xmodemFrame(image.bytes, 1)));
    QVERIFY(far.waitFor(QByteArray(1, Ack)));
    far.take();
    // Once a block has come, Abort is the way out: Close comes back when the transfer has ended.
    QVERIFY(!rig.dialog.CloseButton->isEnabled());
    rig.dialog.AbortButton->click();
    QVERIFY(far.waitFor(QByteArray(2, Can)));
    QCOMPARE(rig.dialog.StatusLabel->text(), QStringLiteral("Aborted"));
    QVERIFY(rig.dialog.CloseButton->isEnabled());
    QVERIFY(rig.dialogs.boxes.isEmpty());
}

void TestReceiveFromHP::tooLargeKeepsNothing()
{
    ReceiveRig rig;
    rig.dialog.show();
    FarEnd far(rig.pty);
    QVERIFY(far.waitFor(QByteArray(1, Nak)));
    const QByteArray block(128, '\x8d');
    QByteArray stream;
    // 8192 blocks of 128 bytes are exactly 1 MB, so block 8193 is the first one too many. Each
    // frame is built as block 1 and then given its own number and complement: 255 and 0, then 0
    // and 255 for block 256, then 1 and 254. The checksum covers the data alone, which is the same
    // in each frame, so it stays right.
    for (int n = 1; n <= 8193; ++n)
        stream += xmodemFrame(block, 1).replace(1, 2,
                                                QByteArray(1, char(n & 0xff)) + char(255 - (n & 0xff)));
    // The whole stream is written without waiting for ACKs; the receiver takes it in at its own
    // speed, hence the long time-out below.
    QVERIFY(rig.pty.write(stream));
    QTRY_COMPARE_WITH_TIMEOUT(rig.dialog.xmodem().state(), XModemReceiveState::TooLarge, 30000);
    QVERIFY(far.waitFor(QByteArray(2, Can)));
    QCOMPARE(rig.dialogs.boxTexts(), QStringList{"The object is larger than 1 MB; nothing was kept..."});
    // The megabyte that did arrive is dropped too.
    QVERIFY(rig.dialog.takeReceived().isEmpty());
}

void TestReceiveFromHP::commandOpensTheText()
{
    ReceiveRig rig;
    const QByteArray text = textOfLines(1000);
    const TransferImage image = BuildTransferImage(text);
    // The calculator answers each ACK with the next block, and the last
    // one with EOT.
    quint32 next = 1;
    // The command returns when the dialog has closed, so the far end has to play its part from
    // this handler while the command runs.
    QObject::connect(&rig.pty, &PtyPair::received, &rig.dialog, [&] {
        const QByteArray answer = rig.pty.takeReceived();
        // After the last ACK next is one past BlockCount, and the ACK that answers the EOT gets no
        // reply. With 8 blocks, the eighth ACK makes next 9 and sends the EOT.
        if (next <= image.BlockCount && (answer.contains(Nak) || answer.contains(Ack))) {
            // An ACK moves on to the next block; a NAK leaves next alone, so the first one starts
            // block 1 and a later one would repeat the current block.
            if (answer.contains(Ack))
                ++next;
            rig.pty.write(next <= image.BlockCount ? xmodemFrame(image.bytes, next) : QByteArray(1, Eot));
        }
    });
    rig.runCommand();
    QVERIFY(!rig.dialog.isVisible());
    QCOMPARE(rig.editors().size(), 1);
    TChildEditForm *editor = rig.editors().at(0);
    QCOMPARE(editor->Memo1->calculatorBytes(), text);
    // The text exists nowhere on disk yet, so the window must count as modified and have no file
    // name.
    QVERIFY(editor->isModified());
    QCOMPARE(editor->windowTitle(), QStringLiteral("New File"));
    QVERIFY(editor->FileName.isEmpty());
    QVERIFY(rig.dialogs.boxes.isEmpty());
}

void TestReceiveFromHP::stringArrivesExactly()
{
    // A string is not a file: its bytes all arrive, 236 before LF too, each
    // LF a line break.
    ReceiveRig rig;
    const QByteArray image = BuildTransferImage(QByteArray("a\nb\xec\nc\n")).bytes;
    openReceivedObject(image, *rig.documents, rig.dialogs, rig.dir.path());
    QCOMPARE(rig.editors().size(), 1);
    // The LFs come out as CR LF and the byte 236 stays, even right before a line end.
    QCOMPARE(rig.editors().at(0)->Memo1->calculatorBytes(), QByteArray("a\r\nb\xec\r\nc\r\n"));
    QVERIFY(rig.editors().at(0)->isModified());
    QVERIFY(rig.dialogs.boxes.isEmpty());
    // Sent back, the calculator gets the very same string.
    QCOMPARE(BuildTransferImage(rig.editors().at(0)->Memo1->calculatorBytes()).bytes, image);
}

void TestReceiveFromHP::asciiFormOpensTranslated()
{
    ReceiveRig rig;
    QByteArray ascii("%%HP: T(3)A(R)F(.);\r\n\\<< 1 2 + \\>>\r\n");
    // The size is taken before the padding: 36 bytes of text, filled up with SUB to 256. The
    // status line must report 36.
    const qsizetype asciiBytes = ascii.size();
    ascii.resize(256, '\x1a');
    openReceivedObject(ascii, *rig.documents, rig.dialogs, rig.dir.path());
    QCOMPARE(rig.editors().size(), 1);
    // The header line is gone and the two digraphs have become single calculator characters.
    QCOMPARE(rig.editors().at(0)->Memo1->calculatorBytes(), QByteArray("\xab 1 2 + \xbb\r\n"));
    QVERIFY(rig.dialogs.boxes.isEmpty());
    QCOMPARE(rig.statusLine,
             QStringLiteral("Received text in the calculator's ASCII transfer form (%1 "
                            "bytes), translated from it")
                 .arg(asciiBytes));
}

void TestReceiveFromHP::otherObjectIsOfferedForSaving_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("question");
    // The length is given because the literal holds NUL bytes, at which a plain conversion would
    // stop.
    QByteArray list("HPHP48-R\x74\x2a\x20\x00\x00\x00", 14);
    list.resize(128, '\0');
    QTest::newRow("list") << list
                          << QStringLiteral(
                                 "Received a list (header \"HPHP48-R\", 128 bytes).\n"
                                 "Only a string opens in an editor window. Save it to a file?");
    QTest::newRow("no header") << QByteArray(256, 'A')
                               << QStringLiteral(
                                      "Received data without the \"HPHP48-\" header of a calculator "
                                      "object (256 bytes).\nOnly a string opens in an editor window. "
                                      "Save it to a file?");
    // Bytes an editor window cannot keep: the string is saved exactly.
    QByteArray withNul("HPHP48-P\x2c\x2a\xb0\x00\x00"
                       "a\0b",
                       16);
    // The literal is split before the a because a hex escape takes in every hex digit that
    // follows: \x00a would be one escape. Of its 16 bytes, 13 come before the three characters a,
    // NUL and b.
    withNul.resize(128, '\x1a');
    QTest::newRow("string with NUL")
        << withNul
        << QStringLiteral(
               "Received a string of 3 characters (header \"HPHP48-P\", 128 bytes): it holds "
               "a NUL character, which an editor window cannot keep.\nSave it to a file?");
    // Each line is 31 digits and an LF, 32 characters, so the string has 32000 and would fit in
    // 32K (32768). A window keeps CR LF, which adds 1000 and makes 33000: too much. The image is
    // 32013 bytes, padded to 251 blocks, 32128.
    QTest::newRow("string of 32,000 characters in 1,000 lines")
        << BuildTransferImage(QByteArray("0123456789012345678901234567890\n").repeated(1000)).bytes
        << QStringLiteral("Received a string of 32000 characters (header \"HPHP48-P\", 32128 bytes): "
                          "Text greater than 32K.\nSave it to a file?");
    // 40000 characters and 13 bytes before them are 40013, padded to 313 blocks, 40064 bytes.
    QTest::newRow("string too long")
        << BuildTransferImage(QByteArray(40000, 'x')).bytes
        << QStringLiteral("Received a string of 40000 characters (header \"HPHP48-P\", "
                          "40064 bytes): Text greater than 32K.\nSave it to a file?");
}

void TestReceiveFromHP::otherObjectIsOfferedForSaving()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, question);
    ReceiveRig rig;
    const QString target = rig.dir.filePath(QStringLiteral("object.hp"));
    // The answers are laid out beforehand, since openReceivedObject() asks its questions before it
    // returns.
    rig.dialogs.boxAnswers = {BoxAnswer::Yes};
    rig.dialogs.fileAnswers = {target};
    openReceivedObject(bytes, *rig.documents, rig.dialogs, rig.dir.path());
    QCOMPARE(rig.dialogs.boxTexts(), QStringList{question});
    QCOMPARE(rig.dialogs.boxes.at(0).caption, QStringLiteral("Confirm"));
    QCOMPARE(rig.dialogs.fileDialogs.size(), 1);
    QCOMPARE(rig.dialogs.fileDialogs.at(0).defaultExtension, QStringLiteral("hp"));
    QCOMPARE(rig.dialogs.fileDialogs.at(0).initialDirectory, rig.dir.path());
    QVERIFY(rig.dialogs.fileDialogs.at(0).confirmOverwrite);
    // The file gets the received bytes unchanged, padding included.
    QCOMPARE(readTestFile(target), bytes);
    QVERIFY(rig.editors().isEmpty());
}

void TestReceiveFromHP::savingCanBeDeclined()
{
    ReceiveRig rig;
    rig.dialogs.boxAnswers = {BoxAnswer::No};
    openReceivedObject(QByteArray(128, 'A'), *rig.documents, rig.dialogs, rig.dir.path());
    QCOMPARE(rig.dialogs.boxes.size(), 1);
    // A No ends it there: no file dialog follows.
    QVERIFY(rig.dialogs.fileDialogs.isEmpty());
    QVERIFY(rig.editors().isEmpty());
}

void TestReceiveFromHP::saveFailureIsReported()
{
    ReceiveRig rig;
    const QString target = rig.dir.filePath(QStringLiteral("no-such-dir/object.hp"));
    rig.dialogs.boxAnswers = {BoxAnswer::Yes};
    rig.dialogs.fileAnswers = {target};
    openReceivedObject(QByteArray(128, 'A'), *rig.documents, rig.dialogs, rig.dir.path());
    // The first box is the question whether to save, the second the failure.
    QCOMPARE(rig.dialogs.boxTexts().size(), 2);
    QCOMPARE(rig.dialogs.boxTexts().at(1), QStringLiteral("Cannot create file %1.").arg(target));
    QVERIFY(!QFile::exists(target));
}

// A save that fails keeps the object: the save dialog comes again, and a
// second choice that works gets every byte.
void TestReceiveFromHP::failedSaveOffersTheDialogAgain_data()
{
    QTest::addColumn<QString>("first");
    QTest::newRow("folder missing") << "no-such-dir/object.hp";
    QTest::newRow("a directory") << "folder";
}

void TestReceiveFromHP::failedSaveOffersTheDialogAgain()
{
    QFETCH(QString, first);
    ReceiveRig rig;
    // The folder is made for both rows; in one of them its name is the file to be created, which
    // cannot work.
    QVERIFY(QDir(rig.dir.path()).mkdir(QStringLiteral("folder")));
    const QString failing = rig.dir.filePath(first);
    const QString target = rig.dir.filePath(QStringLiteral("object.hp"));
    const QByteArray bytes(2048, 'A');
    rig.dialogs.boxAnswers = {BoxAnswer::Yes};
    rig.dialogs.fileAnswers = {failing, target};
    openReceivedObject(bytes, *rig.documents, rig.dialogs, rig.dir.path());
    // The question is asked once: after the failure the file dialog comes back directly, without a
    // second question.
    QCOMPARE(rig.dialogs.boxTexts().size(), 2);
    QCOMPARE(rig.dialogs.boxTexts().at(1), QStringLiteral("Cannot create file %1.").arg(failing));
    QCOMPARE(rig.dialogs.fileDialogs.size(), 2);
    QCOMPARE(readTestFile(target), bytes);
}

void TestReceiveFromHP::portFailureClosesTheDialog()
{
    ReceiveRig rig;
    // Points the first port at a device that does not exist, so opening it fails.
    rig.settings.devices[0] = rig.dir.filePath(QStringLiteral("no-such-tty"));
    rig.runCommand();
    QVERIFY(!rig.dialog.isVisible());
    QCOMPARE(rig.dialogs.boxes.at(0).caption, QStringLiteral("InitComPort:OpenComm failure"));
    // Idle shows that the receiver was never started on a port that did not open.
    QCOMPARE(rig.dialog.xmodem().state(), XModemReceiveState::Idle);
    QVERIFY(rig.editors().isEmpty());
}

void TestReceiveFromHP::portFailureAfterATransferOpensNothing()
{
    ReceiveRig rig;
    // Five characters and the 13 bytes before them fit in one block, so the handler needs just
    // frame 1 and the EOT.
    const TransferImage image = BuildTransferImage("1 2 +");
    QObject::connect(&rig.pty, &PtyPair::received, &rig.dialog, [&] {
        const QByteArray answer = rig.pty.takeReceived();
        if (answer.contains(Nak))
            rig.pty.write(xmodemFrame(image.bytes, 1));
        else if (answer.startsWith(Ack))
            rig.pty.write(QByteArray(1, Eot));
    });
    rig.runCommand();
    QCOMPARE(rig.editors().size(), 1);
    // The cable is pulled: the next showing cannot open the port.
    rig.settings.devices[0] = rig.dir.filePath(QStringLiteral("no-such-tty"));
    rig.runCommand();
    QCOMPARE(rig.dialogs.boxes.size(), 2);
    QCOMPARE(rig.dialogs.boxes.at(0).caption, QStringLiteral("InitComPort:OpenComm failure"));
    // The first transfer's object must not be opened a second time: there is still one editor, and
    // the state is back to Idle instead of the earlier Received.
    QCOMPARE(rig.editors().size(), 1);
    QCOMPARE(rig.dialog.xmodem().state(), XModemReceiveState::Idle);
}

QTEST_MAIN(TestReceiveFromHP)
#include "tst_recvhp.moc"
