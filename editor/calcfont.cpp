// SPDX-License-Identifier: MIT
#include "calcfont.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

bool addFontFromResources()
{
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/ZU48Zuro.ttf"));
    return id != -1 && QFontDatabase::applicationFontFamilies(id).contains(calculatorFontFamily());
}

} // namespace

QString calculatorFontFamily()
{
    return QStringLiteral("ZU48Zuro");
}

bool registerCalculatorFont()
{
    static const bool registered = addFontFromResources();
    return registered;
}

QFont calculatorFont(int pixelSize)
{
    QFont font(calculatorFontFamily());
    font.setPixelSize(pixelSize);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}
