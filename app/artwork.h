// SPDX-License-Identifier: MIT
#ifndef TARVIK_ARTWORK_H
#define TARVIK_ARTWORK_H

#include <QPixmap>

// The program's pictures, drawn rather than shipped: a calculator in front of
// a page of text, at any size.
QPixmap tarvikPicture(const QSize &size);

#endif
