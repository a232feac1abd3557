#ifndef TARVIK_UIFONT_H
#define TARVIK_UIFONT_H

#include <QFont>

// Arial at a height in pixels, the face of the program's labels and lists;
// the system substitutes its nearest face where Arial is not installed.
QFont arialFont(int pixelSize);

#endif
