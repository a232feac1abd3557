#include "ownedwindow.h"

#include <QWidget>
#include <QWindow>

void untieFromParentWindow(QWidget *window)
{
    window->winId(); // the widget's QWindow exists only once it is created
    window->windowHandle()->setTransientParent(nullptr);
    // Untied, Qt would count it among the program's main windows.
    window->setAttribute(Qt::WA_QuitOnClose, false);
}
