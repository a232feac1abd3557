#include "calcfont.h"

QFont calculatorFont(int pixelSize)
{
    QFont font(QStringLiteral("ZU48Zuro"));
    font.setPixelSize(pixelSize);
    font.setFixedPitch(true);
    return font;
}
