// SPDX-License-Identifier: MIT
#include "printdecoder.h"

#include <QtEndian>

namespace {

constexpr int BmpFileHeaderBytes = 14;
constexpr int BmpInfoHeaderBytes = 40;
constexpr int BmpPaletteBytes = 2 * 4;
constexpr int BmpPixelOffset = BmpFileHeaderBytes + BmpInfoHeaderBytes + BmpPaletteBytes;
// A BMP row holds one bit per pixel, most significant bit leftmost, padded
// with zeros to a multiple of four bytes.
constexpr int BmpRowBytes = (ScreenWidthPixels + 31) / 32 * 4;
constexpr int BmpPixelBytes = BmpRowBytes * ScreenHeightPixels;
constexpr quint32 BmpPixelsPerMetre = 3780; // 96 per inch, as desktop screens

void appendLe16(QByteArray &bytes, quint16 value)
{
    char field[2];
    qToLittleEndian(value, field);
    bytes.append(field, 2);
}

void appendLe32(QByteArray &bytes, quint32 value)
{
    char field[4];
    qToLittleEndian(value, field);
    bytes.append(field, 4);
}

} // namespace

ScreenPicture ScreenPicture::framed()
{
    ScreenPicture picture;
    picture.m_pixels = QByteArray(ScreenWidthPixels * ScreenHeightPixels, '\0');
    for (int x = 0; x < ScreenWidthPixels; ++x) {
        picture.setBlack(x, 0);
        picture.setBlack(x, ScreenHeightPixels - 1);
    }
    for (int y = 0; y < ScreenHeightPixels; ++y) {
        picture.setBlack(0, y);
        picture.setBlack(ScreenWidthPixels - 1, y);
    }
    return picture;
}

bool ScreenPicture::contains(int x, int y)
{
    return x >= 0 && x < ScreenWidthPixels && y >= 0 && y < ScreenHeightPixels;
}

bool ScreenPicture::isBlack(int x, int y) const
{
    return !isNull() && contains(x, y) && m_pixels.at(y * ScreenWidthPixels + x) != '\0';
}

void ScreenPicture::setBlack(int x, int y)
{
    if (!isNull() && contains(x, y))
        m_pixels[y * ScreenWidthPixels + x] = '\1';
}

ScreenPicture decodeScreenPrint(const QByteArray &stream)
{
    if (stream.size() != ScreenPrintBytes)
        return {};
    ScreenPicture picture = ScreenPicture::framed();
    constexpr int bands = ScreenHeightPixels / 8;
    for (int band = 0; band < bands; ++band) {
        for (int x = 0; x < ScreenWidthPixels; ++x) {
            const auto column = static_cast<unsigned char>(
                stream.at(band * ScreenPrintBandBytes + ScreenPrintColumnOffset + x));
            for (int bit = 0; bit < 8; ++bit) {
                if (column & (1u << bit))
                    picture.setBlack(x, 8 * band + bit);
            }
        }
    }
    return picture;
}

QByteArray screenPrintBmp(const ScreenPicture &picture)
{
    if (picture.isNull())
        return {};
    QByteArray bmp;
    bmp.reserve(BmpPixelOffset + BmpPixelBytes);
    bmp.append("BM", 2);
    appendLe32(bmp, BmpPixelOffset + BmpPixelBytes);
    appendLe32(bmp, 0); // reserved
    appendLe32(bmp, BmpPixelOffset);

    appendLe32(bmp, BmpInfoHeaderBytes);
    appendLe32(bmp, ScreenWidthPixels);
    appendLe32(bmp, ScreenHeightPixels); // positive: the bottom row comes first
    appendLe16(bmp, 1);                  // planes
    appendLe16(bmp, 1);                  // bits per pixel
    appendLe32(bmp, 0);                  // no compression
    appendLe32(bmp, BmpPixelBytes);
    appendLe32(bmp, BmpPixelsPerMetre);
    appendLe32(bmp, BmpPixelsPerMetre);
    appendLe32(bmp, 2); // colours in the palette
    appendLe32(bmp, 2); // colours that matter

    bmp.append("\xff\xff\xff\x00", 4); // index 0: white, as blue, green, red, unused
    bmp.append("\x00\x00\x00\x00", 4); // index 1: black

    for (int y = ScreenHeightPixels - 1; y >= 0; --y) {
        QByteArray row(BmpRowBytes, '\0');
        for (int x = 0; x < ScreenWidthPixels; ++x) {
            if (picture.isBlack(x, y))
                row[x / 8] = char(quint8(row.at(x / 8)) | (0x80u >> (x % 8)));
        }
        bmp.append(row);
    }
    return bmp;
}

PictureFormat pictureFormatFor(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? PictureFormat::Png
                                                                         : PictureFormat::Bmp;
}
