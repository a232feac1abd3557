#include "ownedwindow.h"

#include <QWidget>
#include <QWindow>

void untieFromParentWindow(QWidget *window)
{
    window->winId(); // the widget's QWindow exists only once it is created
    window->windowHandle()->setTransientParent(nullptr);
}
