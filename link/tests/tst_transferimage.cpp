// SPDX-License-Identifier: MIT
#include "transferimage.h"

#include "testfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

} // namespace

class TestTransferImage : public QObject
{
    Q_OBJECT
private slots:
    void header_data();
    void header();
    void textAndPadding_data();
    void textAndPadding();
    void beyondSixteenBitLimit();
    void longestText_data();
    void longestText();
    void longerTextIsRefused_data();
    void longerTextIsRefused();
    void fileRoundTrip();
    void unwritableDirectory();
    void missingFileIsEmptyText();
    void transferFileIsMadeNewEveryTime_data();
    void transferFileIsMadeNewEveryTime();
};

void TestTransferImage::header_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("lengthBytes");
    QTest::addColumn<int>("imageSize");
    QTest::newRow("two lines") << QByteArray("abc\r\nde") << hex("100100") << 128;
    QTest::newRow("empty") << QByteArray() << hex("500000") << 128;
    QTest::newRow("no line break") << QByteArray("abc") << hex("b00000") << 128;
    QTest::newRow("115 bytes fill a block") << QByteArray(115, 'x') << hex("b00e00") << 256;
    QTest::newRow("116 bytes") << QByteArray(116, 'x') << hex("d00e00") << 256;
    QTest::newRow("2046 bytes") << QByteArray(2046, 'y') << hex("100001") << 2176;
}

void TestTransferImage::header()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, lengthBytes);
    QFETCH(int, imageSize);
    const TransferImage image = BuildTransferImage(file);
    QCOMPARE(image.bytes.left(10), QByteArray("HPHP48-P\x2c\x2a"));
    QCOMPARE(image.bytes.mid(10, 3), lengthBytes);
    QCOMPARE(image.bytes.size(), imageSize);
    QCOMPARE(image.BlockCount, quint32(imageSize / 128));
}

void TestTransferImage::textAndPadding_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("worked example") << QByteArray("abc\r\nde") << QByteArray("abc\nde");
    QTest::newRow("lone CR removed") << QByteArray("a\rb\r") << QByteArray("ab");
    QTest::newRow("ends with a line break") << QByteArray("x\r\n") << QByteArray("x\n");
    QTest::newRow("calculator bytes")
        << QByteArray("\x80\x8d\xff\n\x1f", 5) << QByteArray("\x80\x8d\xff\n\x1f", 5);
    QTest::newRow("NUL bytes pass") << QByteArray("a\0b", 3) << QByteArray("a\0b", 3);
}

void TestTransferImage::textAndPadding()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, text);
    const QByteArray image = BuildTransferImage(file).bytes;
    QCOMPARE(image.mid(13, text.size()), text);
    const QByteArray padding = image.mid(13 + text.size());
    QCOMPARE(padding, QByteArray(128 - (13 + text.size()) % 128, '\0'));
}

void TestTransferImage::beyondSixteenBitLimit()
{
    // Larger than the old 65,394-byte limit: 70,000 characters and a CR LF
    // every 100 of them.
    QByteArray file;
    for (int line = 0; line < 700; ++line)
        file += QByteArray(100, 'k') + "\r\n";
    const TransferImage image = BuildTransferImage(file);
    const qint64 length = 700 * 101;
    const qint64 v = (length - 1) * 32 + 112;
    QCOMPARE(quint8(image.bytes.at(10)), quint8(v & 0xff));
    QCOMPARE(quint8(image.bytes.at(11)), quint8((v >> 8) & 0xff));
    QCOMPARE(quint8(image.bytes.at(12)), quint8((v >> 16) & 0xff));
    QCOMPARE(image.bytes.size() % 128, 0);
    QCOMPARE(image.BlockCount, quint32((13 + length) / 128 + 1));
    QCOMPARE(image.bytes.mid(13 + 100, 1), QByteArray("\n"));
}

void TestTransferImage::longestText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("524,285 characters") << QByteArray(524285, 'z');
    QTest::newRow("and CRs, which do not count")
        << QByteArray(524285, 'z').replace(QByteArray("zzzz"), QByteArray("zzz\rz"));
}

// The length field's largest value, 0xFFFFF: ten nibbles F0FFFF after the
// prolog's last one.
void TestTransferImage::longestText()
{
    QFETCH(QByteArray, file);
    QVERIFY(checkTransferText(file).isOk());
    const TransferImage image = BuildTransferImage(file);
    QCOMPARE(image.bytes.mid(10, 3), hex("f0ffff"));
    QCOMPARE(image.bytes.size(), (13 + 524285) / 128 * 128 + 128);
    QCOMPARE(image.BlockCount, quint32(image.bytes.size() / 128));
}

void TestTransferImage::longerTextIsRefused_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("524,286: the field would wrap to 0") << 524286;
    QTest::newRow("600,000") << 600000;
    QTest::newRow("1,048,576") << 1048576;
}

void TestTransferImage::longerTextIsRefused()
{
    QFETCH(int, length);
    const QByteArray text(length, 'q');
    const QString message = QStringLiteral("Text too long to send: %1 characters, at most 524285").arg(length);
    const Status checked = checkTransferText(text);
    QVERIFY(!checked.isOk());
    QCOMPARE(checked.errorText(), message);

    const TransferImage image = BuildTransferImage(text);
    QVERIFY(image.bytes.isEmpty());
    QCOMPARE(image.BlockCount, 0u);

    QTemporaryDir dir;
    const QString programDir = dir.path() + QLatin1Char('/');
    const Status written = WriteTransferFile(programDir, text);
    QVERIFY(!written.isOk());
    QCOMPARE(written.errorText(), message);
    QVERIFY(!QFile::exists(programDir + QStringLiteral("temphp.$$$")));
}

void TestTransferImage::fileRoundTrip()
{
    QTemporaryDir dir;
    const QString programDir = dir.path() + QLatin1Char('/');
    QVERIFY(WriteTransferFile(programDir, "abc\r\nde").isOk());
    QFile written(programDir + QStringLiteral("temphp.$$$"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), hex("6162630d0a6465"));
    written.close();

    const QByteArray golden = hex("4850485034382d502c2a100100616263"
                                  "0a6465")
        + QByteArray(109, '\0');
    const TransferImage image = readTransferImage(programDir);
    QCOMPARE(image.bytes, golden);
    QCOMPARE(image.BlockCount, quint32(1));

    DeleteTransferFile(programDir);
    QVERIFY(!QFile::exists(programDir + QStringLiteral("temphp.$$$")));
    DeleteTransferFile(programDir);
}

void TestTransferImage::unwritableDirectory()
{
    QTemporaryDir dir;
    const QString programDir = dir.filePath(QStringLiteral("missing")) + QLatin1Char('/');
    const Status status = WriteTransferFile(programDir, "text");
    QVERIFY(!status.isOk());
    QCOMPARE(status.errorText(),
             QStringLiteral("Cannot create file ") + programDir + QStringLiteral("temphp.$$$"));
}

void TestTransferImage::missingFileIsEmptyText()
{
    QTemporaryDir dir;
    const TransferImage image = readTransferImage(dir.path() + QLatin1Char('/'));
    QCOMPARE(image.bytes, BuildTransferImage(QByteArray()).bytes);
}

// Whatever stands at the transfer file's name is never written through: a
// link (to a file or to nothing) makes the send fail; an old file of ours
// from a killed run is replaced by a new one, readable by the user alone.
void TestTransferImage::transferFileIsMadeNewEveryTime_data()
{
    QTest::addColumn<QString>("there");
    QTest::addColumn<bool>("made");
    QTest::newRow("nothing") << "nothing" << true;
    QTest::newRow("an old one of ours") << "old" << true;
    QTest::newRow("link to a file") << "link" << false;
    QTest::newRow("link to nothing") << "dangling" << false;
}

void TestTransferImage::transferFileIsMadeNewEveryTime()
{
    QFETCH(QString, there);
    QFETCH(bool, made);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString path = transferFilePath(folder);
    const QString important = dir.filePath(QStringLiteral("important"));
    if (there == QLatin1String("old"))
        writeTestFile(path, "an older, longer text");
    if (there == QLatin1String("link"))
        writeTestFile(important, "important");
    if (there == QLatin1String("link") || there == QLatin1String("dangling"))
        QVERIFY(QFile::link(important, path));
    const Status written = WriteTransferFile(folder, "abc");
    QCOMPARE(written.isOk(), made);
    if (made) {
        QCOMPARE(readTestFile(path), QByteArray("abc"));
        QCOMPARE(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } else {
        QCOMPARE(written.errorText(), QStringLiteral("Cannot create file ") + path);
        QVERIFY(QFileInfo(path).isSymLink());
    }
    if (there == QLatin1String("link"))
        QCOMPARE(readTestFile(important), QByteArray("important"));
    if (there == QLatin1String("dangling"))
        QVERIFY(!QFileInfo::exists(important));
}

QTEST_GUILESS_MAIN(TestTransferImage)
#include "tst_transferimage.moc"
