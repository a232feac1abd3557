// SPDX-License-Identifier: MIT
#ifndef TARVIK_PRINTDECODER_H
#define TARVIK_PRINTDECODER_H

#include <QByteArray>
#include <QString>

// The calculator prints its 131 x 64 screen as 8 bands of 135 bytes: two
// bytes of graphics escape and column count, 131 column bytes (leftmost
// first, bit k = row k of the band, a set bit is black), then CR LF.
inline constexpr int ScreenPrintBytes = 1080;
inline constexpr int ScreenPrintBandBytes = 135;
inline constexpr int ScreenPrintColumnOffset = 2; // bytes before the first column in a band
inline constexpr int ScreenWidthPixels = 131;
inline constexpr int ScreenHeightPixels = 64;

// A picture of the calculator's screen: 131 x 64 pixels, each black or
// white. A default-constructed picture is null (nothing drawn yet).
class ScreenPicture
{
public:
    // White with a one-pixel black frame.
    static ScreenPicture framed();

    bool isNull() const { return m_pixels.isEmpty(); }
    // False outside the picture and for a null picture.
    bool isBlack(int x, int y) const;
    // Ignored outside the picture and for a null picture.
    void setBlack(int x, int y);

    friend bool operator==(const ScreenPicture &a, const ScreenPicture &b)
    {
        return a.m_pixels == b.m_pixels;
    }

private:
    static bool contains(int x, int y);

    QByteArray m_pixels; // row by row from the top, 1 for black
};

// The picture of one screen print: white with a one-pixel black frame, the
// set bits of the column bytes black. Only the byte positions count, never
// their values. A stream of any other length gives a null picture.
ScreenPicture decodeScreenPrint(const QByteArray &stream);

// The bytes of a BMP file of the picture: 1 bit per pixel, white at palette
// index 0 and black at 1, 3780 pixels per metre (96 per inch); empty for a
// null picture.
QByteArray screenPrintBmp(const ScreenPicture &picture);

enum class PictureFormat { Bmp, Png };

// The format a picture file's name asks for: PNG for a name ending in
// ".png" in any case, BMP for every other name.
PictureFormat pictureFormatFor(const QString &fileName);

#endif
