// SPDX-License-Identifier: MIT
#include "uifont.h"

QString arialFamily()
{
    return QStringLiteral("Arial");
}

QFont arialFont(int pixelSize)
{
    QFont font(arialFamily());
    font.setPixelSize(pixelSize);
    return font;
}
