// SPDX-License-Identifier: MIT
#ifndef TARVIK_MDIARRANGE_H
#define TARVIK_MDIARRANGE_H

class QMdiArea;

// The windows that are not minimized, one above the other, each across the
// whole width of the area; minimized windows keep their rows at the bottom.
void tileHorizontally(QMdiArea *area);

// The windows that are not minimized, each a caption height right of and
// below the one behind it, all of one size that keeps the front one whole
// inside the area above the minimized windows.
void cascade(QMdiArea *area);

// The minimized windows in rows from the bottom of the area, as many to a
// row as fit its width.
void arrangeIcons(QMdiArea *area);

#endif
