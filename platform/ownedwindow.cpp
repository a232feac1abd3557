// SPDX-License-Identifier: MIT
#include "ownedwindow.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

void untieFromParentWindow(QWidget *window)
{
    // The widget's QWindow exists only once it is created. Making a native
    // window for a widget with a parent makes every other child of that
    // parent native too, its controls and all (and every one it gets later),
    // unless the application says to leave them alone.
    const bool siblingsLeftAlone = QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    window->winId();
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, siblingsLeftAlone);
    window->windowHandle()->setTransientParent(nullptr);
    // Untied, Qt would count it among the program's main windows.
    window->setAttribute(Qt::WA_QuitOnClose, false);
}
