#ifndef TARVIK_CALCFONT_H
#define TARVIK_CALCFONT_H

#include <QFont>

// The calculator font ZU48Zuro at a height in pixels.
QFont calculatorFont(int pixelSize);

#endif
