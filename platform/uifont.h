// SPDX-License-Identifier: MIT
#ifndef TARVIK_UIFONT_H
#define TARVIK_UIFONT_H

#include <QFont>
#include <QString>

// The face of the program's labels and lists, "Arial"; the system
// substitutes its nearest face where Arial is not installed.
QString arialFamily();

// That face at a height in pixels.
QFont arialFont(int pixelSize);

#endif
