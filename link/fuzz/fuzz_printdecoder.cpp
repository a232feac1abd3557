// SPDX-License-Identifier: MIT
// Any bytes as a screen print: 1080 bytes give the 131 x 64 picture with its
// black frame and every inside pixel black exactly when its column bit is
// set; any other length gives no picture. The BMP file of a picture loads
// back to the same pixels in Qt's own BMP reader.
#include "printdecoder.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

constexpr QRgb BlackPixel = 0xff000000;
constexpr QRgb WhitePixel = 0xffffffff;

bool isFrame(int x, int y)
{
    return x == 0 || y == 0 || x == ScreenWidthPixels - 1 || y == ScreenHeightPixels - 1;
}

bool columnBit(const QByteArray &stream, int x, int y)
{
    const auto column = quint8(stream.at((y / 8) * ScreenPrintBandBytes + ScreenPrintColumnOffset + x));
    return column & (1u << (y % 8));
}

void checkPicture(const QByteArray &stream)
{
    const ScreenPicture picture = decodeScreenPrint(stream);
    check(!picture.isNull());
    for (int y = 0; y < ScreenHeightPixels; ++y) {
        for (int x = 0; x < ScreenWidthPixels; ++x)
            check(picture.isBlack(x, y) == (isFrame(x, y) || columnBit(stream, x, y)));
    }
    const QImage reloaded = QImage::fromData(screenPrintBmp(picture), "BMP");
    check(reloaded.width() == ScreenWidthPixels && reloaded.height() == ScreenHeightPixels);
    for (int y = 0; y < ScreenHeightPixels; ++y) {
        for (int x = 0; x < ScreenWidthPixels; ++x)
            check(reloaded.pixel(x, y) == (picture.isBlack(x, y) ? BlackPixel : WhitePixel));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stream(reinterpret_cast<const char *>(data), qsizetype(size));
    if (stream.size() != ScreenPrintBytes) {
        check(decodeScreenPrint(stream).isNull());
        check(screenPrintBmp(decodeScreenPrint(stream)).isEmpty());
    }
    // The first 1080 bytes, a short stream filled up with zeros, so that
    // every input also reaches the picture.
    QByteArray whole = stream.left(ScreenPrintBytes);
    whole.resize(ScreenPrintBytes, '\0');
    checkPicture(whole);
    return 0;
}
