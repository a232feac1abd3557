// SPDX-License-Identifier: MIT
#include "screenimage.h"

#include "printdecoder.h"

#include <QBuffer>
#include <QTest>

namespace {

// A screen print whose column bytes are a fixed jumble of set and clear bits.
QByteArray jumbledPrint()
{
    QByteArray stream(ScreenPrintBytes, '\0');
    for (int i = 0; i < stream.size(); ++i)
        stream[i] = char((i * 37) ^ (i >> 3));
    return stream;
}

} // namespace

class TestScreenImage : public QObject
{
    Q_OBJECT
private slots:
    void imageHasThePicturesPixels();
    void nullPictureGivesNullImage();
    void bmpIsWhatQtWritesForTheImage();
};

void TestScreenImage::imageHasThePicturesPixels()
{
    const ScreenPicture picture = decodeScreenPrint(jumbledPrint());
    const QImage image = screenPictureImage(picture);
    QCOMPARE(image.size(), QSize(ScreenWidthPixels, ScreenHeightPixels));
    QCOMPARE(image.format(), QImage::Format_Mono);
    for (int y = 0; y < ScreenHeightPixels; ++y) {
        for (int x = 0; x < ScreenWidthPixels; ++x)
            QCOMPARE(image.pixelColor(x, y) == Qt::black, picture.isBlack(x, y));
    }
}

void TestScreenImage::nullPictureGivesNullImage()
{
    QVERIFY(screenPictureImage(ScreenPicture()).isNull());
    QVERIFY(screenPictureImage(decodeScreenPrint(QByteArray(10, '\0'))).isNull());
}

// Saved pictures stay byte for byte what Qt's BMP writer makes of the image,
// except that the padding at the end of each row is zero: Qt copies it from
// the image's memory, which nothing initialises.
void TestScreenImage::bmpIsWhatQtWritesForTheImage()
{
    const ScreenPicture picture = decodeScreenPrint(jumbledPrint());
    QByteArray written;
    QBuffer buffer(&written);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(screenPictureImage(picture).save(&buffer, "BMP"));

    constexpr int pixelOffset = 62;
    constexpr int rowBytes = 20;
    constexpr int usedRowBytes = (ScreenWidthPixels + 7) / 8;
    constexpr char lastByteBits = char(0xff00 >> (ScreenWidthPixels % 8));
    QCOMPARE(written.size(), pixelOffset + ScreenHeightPixels * rowBytes);
    for (int row = 0; row < ScreenHeightPixels; ++row) {
        const int start = pixelOffset + row * rowBytes;
        written[start + usedRowBytes - 1] = char(written.at(start + usedRowBytes - 1) & lastByteBits);
        for (int padding = usedRowBytes; padding < rowBytes; ++padding)
            written[start + padding] = '\0';
    }
    QCOMPARE(screenPrintBmp(picture), written);
}

QTEST_MAIN(TestScreenImage)

#include "tst_screenimage.moc"
