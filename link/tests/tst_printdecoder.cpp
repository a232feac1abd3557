// SPDX-License-Identifier: MIT
#include "printdecoder.h"

#include <QImage>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QtEndian>

namespace {

// A screen print as the calculator sends it: per band the graphics escape
// with its column count, the column bytes, CR LF.
QByteArray printStream(char column = 0)
{
    // Eight bands of 1 + 1 + 131 + 2 bytes make 1080 in all. The tests below rely on this step of
    // 135 bytes per band when they change single bytes.
    QByteArray stream;
    for (int band = 0; band < 8; ++band) {
        stream += '\x1b';
        stream += char(131);
        stream += QByteArray(131, column);
        stream += "\r\n";
    }
    return stream;
}

bool onFrame(int x, int y)
{
    // The outermost pixels of a picture 131 wide and 64 high.
    return x == 0 || x == 130 || y == 0 || y == 63;
}

// One string per row, '#' for black and '.' for white, so that a failure
// shows where the pictures differ.
QStringList rows(const ScreenPicture &picture)
{
    // Always 64 strings of 131 characters, in the same layout as framedPicture(), so the two lists
    // can be compared directly.
    QStringList result;
    for (int y = 0; y < 64; ++y) {
        QString row;
        for (int x = 0; x < 131; ++x)
            row += picture.isBlack(x, y) ? QLatin1Char('#') : QLatin1Char('.');
        result << row;
    }
    return result;
}

// The same for a BMP file read back by Qt's own reader.
QStringList rows(const QImage &picture)
{
    // The size comes from the image, so a file with wrong dimensions gives a list of another shape
    // rather than reads outside the picture.
    QStringList result;
    for (int y = 0; y < picture.height(); ++y) {
        QString row;
        for (int x = 0; x < picture.width(); ++x)
            row += picture.pixelColor(x, y) == Qt::black ? QLatin1Char('#') : QLatin1Char('.');
        result << row;
    }
    return result;
}

// The frame and the given pixels black, the rest white.
QStringList framedPicture(const QSet<QPoint> &black = {})
{
    QStringList result;
    for (int y = 0; y < 64; ++y) {
        QString row;
        // The || binds tighter than the ?:, so a pixel is black when either condition holds, and
        // one given on the frame changes nothing.
        for (int x = 0; x < 131; ++x)
            row += onFrame(x, y) || black.contains(QPoint(x, y)) ? QLatin1Char('#') : QLatin1Char('.');
        result << row;
    }
    return result;
}

quint32 le32(const QByteArray &bytes, int offset)
{
    // There is no range check: the caller must keep offset + 4 within the data. The offset need
    // not be aligned.
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint16 le16(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

} // namespace

class TestPrintDecoder : public QObject
{
    Q_OBJECT
private slots:
    void allZerosGiveAFramedWhitePicture();
    void allOnesGiveABlackPicture();
    void singleBits_data();
    void singleBits();
    void bandEndsAreIgnored_data();
    void bandEndsAreIgnored();
    void otherLengthsGiveNoPicture_data();
    void otherLengthsGiveNoPicture();
    void bmpHeaderIsOneBitOf131By64();
    void bmpReloadsToTheSamePixels();
};

void TestPrintDecoder::allZerosGiveAFramedWhitePicture()
{
    const ScreenPicture picture = decodeScreenPrint(printStream());
    QVERIFY(!picture.isNull());
    // No bit is set in the stream, so the frame expected here has to come from the decoder.
    QCOMPARE(rows(picture), framedPicture());
}

void TestPrintDecoder::allOnesGiveABlackPicture()
{
    const ScreenPicture picture = decodeScreenPrint(printStream(char(0xFF)));
    QCOMPARE(rows(picture), QStringList(64, QString(131, QLatin1Char('#'))));
}

void TestPrintDecoder::singleBits_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QPoint>("pixel");
    // The row of a pixel is 8 * band + bit, with the lowest bit on top: band 3 bit 0 is row 24,
    // band 2 bit 7 is row 23. All these pixels lie inside the frame, where they can be told from
    // it.
    QTest::newRow("band 0 bit 1") << 0 << 5 << 0x02 << QPoint(5, 1);
    QTest::newRow("band 3 bit 0") << 3 << 10 << 0x01 << QPoint(10, 24);
    QTest::newRow("band 7 bit 6") << 7 << 129 << 0x40 << QPoint(129, 62);
    QTest::newRow("band 2 bit 7") << 2 << 64 << 0x80 << QPoint(64, 23);
    QTest::newRow("band 4 bit 3") << 4 << 1 << 0x08 << QPoint(1, 35);
}

void TestPrintDecoder::singleBits()
{
    QFETCH(int, band);
    QFETCH(int, column);
    QFETCH(int, byte);
    QFETCH(QPoint, pixel);
    QByteArray stream = printStream();
    // Skips the whole bands and the two bytes ahead of the columns: band 3, column 10 is byte 405
    // + 2 + 10 = 417.
    stream[135 * band + 2 + column] = char(byte);
    // Comparing the whole picture also shows that the bit blackens no other pixel.
    QCOMPARE(rows(decodeScreenPrint(stream)), framedPicture({pixel}));
}

void TestPrintDecoder::bandEndsAreIgnored_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("0x00") << 0x00;
    QTest::newRow("0xFF") << 0xFF;
    QTest::newRow("0x55") << 0x55;
}

void TestPrintDecoder::bandEndsAreIgnored()
{
    QFETCH(int, value);
    QByteArray stream = printStream();
    for (int band = 0; band < 8; ++band) {
        // Offsets 0 and 1 are the escape and the count, 133 and 134 the CR LF. The columns at 2 to
        // 132 stay zero, so the framed white picture must come out whatever stands here.
        for (int offset : {0, 1, 133, 134})
            stream[135 * band + offset] = char(value);
    }
    QCOMPARE(rows(decodeScreenPrint(stream)), framedPicture());
}

void TestPrintDecoder::otherLengthsGiveNoPicture_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("empty") << 0;
    // One byte less and one byte more than the 1080 of a full print.
    QTest::newRow("1079") << 1079;
    QTest::newRow("1081") << 1081;
}

void TestPrintDecoder::otherLengthsGiveNoPicture()
{
    QFETCH(int, length);
    QVERIFY(decodeScreenPrint(QByteArray(length, char(0xFF))).isNull());
}

void TestPrintDecoder::bmpHeaderIsOneBitOf131By64()
{
    const QByteArray bmp = screenPrintBmp(decodeScreenPrint(printStream()));
    // File header, info header, two palette entries, 64 rows of 131 bits
    // padded to 20 bytes.
    QCOMPARE(bmp.left(2), QByteArray("BM"));
    QCOMPARE(le32(bmp, 2), quint32(bmp.size()));
    // A row of 131 bits needs 17 bytes, and BMP rows are filled up to a multiple of four, hence
    // 20. The total is 1342 bytes.
    QCOMPARE(bmp.size(), 14 + 40 + 2 * 4 + 64 * 20);
    QCOMPARE(le32(bmp, 18), 131u);
    // A positive height means that the rows are stored from the bottom up.
    QCOMPARE(le32(bmp, 22), 64u);
    QCOMPARE(le16(bmp, 28), quint16(1));
    QCOMPARE(le32(bmp, 10), quint32(14 + 40 + 2 * 4));
    // Entry 0 is white and entry 1 black, so a set bit is a black pixel. The explicit length 8 is
    // needed because the bytes contain NULs.
    QCOMPARE(bmp.mid(54, 8), QByteArray("\xff\xff\xff\x00\x00\x00\x00\x00", 8));
    // A null picture gives no file at all, not one with a header alone.
    QVERIFY(screenPrintBmp(ScreenPicture()).isEmpty());
}

void TestPrintDecoder::bmpReloadsToTheSamePixels()
{
    QByteArray stream = printStream();
    for (int i = 0; i < stream.size(); ++i)
        stream[i] = char((i * 37) ^ (i >> 3));
    const ScreenPicture picture = decodeScreenPrint(stream);
    QImage reloaded;
    QVERIFY(reloaded.loadFromData(screenPrintBmp(picture), "BMP"));
    // Checked before the pixels, as rows() takes its dimensions from the image.
    QCOMPARE(reloaded.size(), QSize(131, 64));
    QCOMPARE(rows(reloaded), rows(picture));
    // Guards the comparison above: two wholly black pictures would be equal as well and prove
    // little.
    QVERIFY(rows(picture).join(QString()).contains(QLatin1Char('.')));
}

QTEST_GUILESS_MAIN(TestPrintDecoder)

#include "tst_printdecoder.moc"
