// SPDX-License-Identifier: MIT
#include "sendhp.h"

#include "lrzszrelay.h"
#include "sendrig.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Sends program text through the real send dialog into an rx process and checks the file that rx
// writes. BuildTransferImage gives the expected bytes and block count; SendRig supplies the dialog
// and pty, and LrzszRelay joins rx to that pty. The dialog must have opened its port before rx
// starts.
class TestSendToRx : public QObject
{
    Q_OBJECT
private slots:
    void rxReceivesImage_data();
    void rxReceivesImage();
};

void TestSendToRx::rxReceivesImage_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("blocks");
    QTest::newRow("one block") << QByteArray("\xab\x80 1 2 +\r\n'X' STO\r\n") << 1;
    QByteArray program;
    // Stops at 40008 bytes in 1869 lines, each with one carriage return.
    for (int i = 0; program.size() < 40000; ++i)
        program += "<< " + QByteArray::number(i) + " \x8d \x01\xff DROP >>\r\n";
    // Carriage returns are left out and 13 bytes added: (40008 - 1869 + 13) / 128 + 1 gives 299
    // blocks, so the count no longer fits in one byte.
    QTest::newRow("past block 255")
        << program << int((program.size() - program.count('\r') + 13) / 128 + 1);
}

void TestSendToRx::rxReceivesImage()
{
    QFETCH(QByteArray, text);
    QFETCH(int, blocks);
    SendRig rig;
    QVERIFY(rig.pty.isValid());
    QVERIFY(rig.writeTransferFile(text));
    const TransferImage image = BuildTransferImage(text);
    QCOMPARE(image.BlockCount, quint32(blocks));

    // The port is open and cleared before rx sends its first NAK.
    rig.dialog.show();
    QVERIFY(rig.port.isOpen());
    QTemporaryDir rxDir;
    LrzszRelay rx(rig.pty, QStringLiteral("rx"), rxDir.path());
    QVERIFY(rx.start(QStringLiteral("received.bin")));
    rig.dialog.SendButton->click();

    QSignalSpy finished(&rx.process(), &QProcess::finished);
    QVERIFY(finished.wait(60000));
    QCOMPARE(rx.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(rx.process().exitCode(), 0);
    // rx can exit before the dialog has handled the last answer, so the status is polled.
    QTRY_VERIFY_WITH_TIMEOUT(rig.dialog.StatusLabel->text().startsWith(QStringLiteral("Success - ")),
                             10000);
    QVERIFY(rig.dialogs.boxes.isEmpty());

    QFile received(rxDir.filePath(QStringLiteral("received.bin")));
    QVERIFY(received.open(QIODevice::ReadOnly));
    QCOMPARE(received.readAll(), image.bytes);
}

QTEST_MAIN(TestSendToRx)
#include "tst_sendrx.moc"
