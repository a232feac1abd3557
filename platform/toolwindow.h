// SPDX-License-Identifier: MIT
#ifndef TARVIK_TOOLWINDOW_H
#define TARVIK_TOOLWINDOW_H

class QWidget;

// Asks the window manager to give a top-level window a caption without
// minimise and maximise boxes, and to keep it out of taskbars and pagers:
// for the program's palettes and dialogs, which can then never be lost as an
// icon. On X11 this goes by the window's type and state, which must be set
// on the native window before each time it is mapped (Qt sets a type of its
// own whenever it creates the native window); the window is watched for
// that. Without X11 it does nothing.
void keepAsToolWindow(QWidget *window);

#endif
