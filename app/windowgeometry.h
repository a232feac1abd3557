#ifndef TARVIK_WINDOWGEOMETRY_H
#define TARVIK_WINDOWGEOMETRY_H

#include <QRect>

class QWidget;

// A top-level window's outer rectangle, border and caption included; for a
// minimized window the one it has when restored.
QRect outerNormalGeometry(const QWidget *window);

// Places a top-level window by its outer rectangle. Before the window has
// been shown its border is not known, so the size is corrected once it is.
void setOuterGeometry(QWidget *window, const QRect &outer);

#endif
