// SPDX-License-Identifier: MIT
#ifndef TARVIK_SCREENIMAGE_H
#define TARVIK_SCREENIMAGE_H

#include <QImage>

class ScreenPicture;

// The screen picture as an image for the screen: 1 bit per pixel, white at
// colour index 0 and black at 1; a null image for a null picture.
QImage screenPictureImage(const ScreenPicture &picture);

// The bytes of a PNG file of the picture, each pixel drawn as scale x scale
// pixels (scale at least 1); empty for a null picture.
QByteArray screenPrintPng(const ScreenPicture &picture, int scale = 1);

#endif
