// SPDX-License-Identifier: MIT
#include "screenimage.h"

#include "printdecoder.h"

#include <QBuffer>

QImage screenPictureImage(const ScreenPicture &picture)
{
    if (picture.isNull())
        return {};
    // A new mono image is uninitialised and its default colour table has
    // black at index 0: name both colours, then fill by index.
    constexpr uint White = 0;
    constexpr uint Black = 1;
    QImage image(ScreenWidthPixels, ScreenHeightPixels, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(White);
    for (int y = 0; y < ScreenHeightPixels; ++y) {
        for (int x = 0; x < ScreenWidthPixels; ++x) {
            if (picture.isBlack(x, y))
                image.setPixel(x, y, Black);
        }
    }
    return image;
}

QByteArray screenPrintPng(const ScreenPicture &picture, int scale)
{
    const QImage image = screenPictureImage(picture);
    if (image.isNull())
        return {};
    const QImage scaled = scale > 1
        ? image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        : image;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    scaled.save(&buffer, "PNG");
    return bytes;
}
