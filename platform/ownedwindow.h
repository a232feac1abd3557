// SPDX-License-Identifier: MIT
#ifndef TARVIK_OWNEDWINDOW_H
#define TARVIK_OWNEDWINDOW_H

class QWidget;

// Cuts the window-system tie between a top-level window and its parent
// widget's window, which Qt makes for every top-level with a parent. Without
// the tie the window manager does not keep the window above its parent (other
// windows can cover it unless it asks to stay on top), and a window-modal
// dialog over the parent does not block it. The parent still owns the widget,
// and the window does not keep the program running once the others close.
// It makes the native window if there is none yet. Qt ties a window again
// whenever it re-creates it (after a change of its window flags), so call
// this before each showing.
void untieFromParentWindow(QWidget *window);

#endif
