#ifndef TARVIK_MDIARRANGE_H
#define TARVIK_MDIARRANGE_H

class QMdiArea;

// The windows that are not minimized, one above the other, each across the
// whole width of the area; minimized windows keep a row at the bottom.
void tileHorizontally(QMdiArea *area);

// The minimized windows in a row along the bottom of the area.
void arrangeIcons(QMdiArea *area);

#endif
