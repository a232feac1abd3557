// SPDX-License-Identifier: MIT
#include "recvhp.h"

#include "lrzszrelay.h"
#include "recvrig.h"
#include "testfiles.h"
#include "transferimage.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Calculator text of the given length in its image (LF line ends), with
// every byte but NUL, CR and LF, in lines of lineLength.
QByteArray calculatorText(int imageLength, int lineLength = 100)
{
    QByteArray text;
    int column = 0;
    for (int i = 0; text.size() - text.count('\r') < imageLength; ++i) {
        if (column == lineLength - 1 && imageLength - (text.size() - text.count('\r')) > 1) {
            text += "\r\n";
            column = 0;
            continue;
        }
        char byte = char(1 + i % 255);
        if (byte == '\r' || byte == '\n')
            byte = 'x';
        text += byte;
        ++column;
    }
    return text;
}

} // namespace

class TestReceiveFromSx : public QObject
{
    Q_OBJECT
private slots:
    void sxSendsTheText_data();
    void sxSendsTheText();
};

void TestReceiveFromSx::sxSendsTheText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("fileBytes"); // of the image, as sx sends it; -1: the whole image
    QTest::addColumn<int>("blocks");
    QTest::newRow("one block") << QByteArray("\xab\x80 1 2 +\r\n'X' STO\r\n\xbb") << -1 << 1;
    // The image cut after the text: sx sends it without padding.
    QTest::newRow("text ends at a block boundary") << calculatorText(243) << 256 << 2;
    QTest::newRow("text ends at the third block's end") << calculatorText(371) << 384 << 3;
    // sx pads the last block with SUB; the string's length says where it ends.
    QTest::newRow("one byte short of a boundary") << calculatorText(242) << 255 << 2;
    // The largest a window holds is 32,758 bytes with CR LF line ends.
    QTest::newRow("past block 255: numbers wrap") << calculatorText(32700, 1000) << -1 << 256;
}

void TestReceiveFromSx::sxSendsTheText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, fileBytes);
    QFETCH(int, blocks);
    ReceiveRig rig;
    QVERIFY(rig.pty.isValid());
    const TransferImage image = BuildTransferImage(text);
    const QByteArray file = fileBytes < 0 ? image.bytes : image.bytes.left(fileBytes);
    QCOMPARE((file.size() + 127) / 128, blocks);
    QTemporaryDir sxDir;
    writeTestFile(sxDir.filePath(QStringLiteral("object.hp")), file);

    LrzszRelay sx(rig.pty, QStringLiteral("sx"), sxDir.path());
    QVERIFY(sx.start(QStringLiteral("object.hp")));
    QSignalSpy finished(&sx.process(), &QProcess::finished);
    rig.runCommand();

    QVERIFY(finished.count() == 1 || finished.wait(30000));
    QCOMPARE(sx.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(sx.process().exitCode(), 0);
    QCOMPARE(rig.dialog.xmodem().state(), XModemReceiveState::Received);
    QCOMPARE(rig.dialog.xmodem().blockCount(), quint32(blocks));
    QVERIFY(rig.dialog.StatusLabel->text().startsWith(QStringLiteral("Success - ")));
    QVERIFY(rig.dialogs.boxes.isEmpty());
    QCOMPARE(rig.editors().size(), 1);
    TChildEditForm *editor = rig.editors().at(0);
    QCOMPARE(editor->Memo1->calculatorBytes(), text);
    QVERIFY(editor->isModified());
    QCOMPARE(editor->windowTitle(), QStringLiteral("New File"));
}

QTEST_MAIN(TestReceiveFromSx)
#include "tst_recvsx.moc"
