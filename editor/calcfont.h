// SPDX-License-Identifier: MIT
#ifndef TARVIK_CALCFONT_H
#define TARVIK_CALCFONT_H

#include <QFont>
#include <QString>

// The calculator font ZU48Zuro, built with the program and carried in its
// resources. It draws every character that calculatorCodeToUnicode() gives.

// The font's family name, as the font database reports it.
QString calculatorFontFamily();

// Registers the font with the application's font database; call once a
// QGuiApplication exists. Later calls do nothing and give the first result.
// False when the font could not be loaded.
bool registerCalculatorFont();

// The calculator font at a size in pixels.
QFont calculatorFont(int pixelSize);

#endif
