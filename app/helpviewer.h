// SPDX-License-Identifier: MIT
#ifndef TARVIK_HELPVIEWER_H
#define TARVIK_HELPVIEWER_H

#include "status.h"

#include <QPointer>
#include <QString>

class QTextBrowser;
class QWidget;

// The user guide: an HTML file beside the program, shown in a window of its
// own that belongs to the frame. The window is made at the first showing and
// reused after that; each showing reads the file afresh.
class HelpViewer
{
public:
    // owner: the window the help window belongs to and is destroyed with.
    explicit HelpViewer(QWidget *owner);

    // Shows the file, raised and active; pictures and links resolve in its
    // directory. Fails with "Cannot open the help file <name>" and shows
    // nothing then.
    Status showFile(const QString &fileName);
    void close();

private:
    QWidget *m_owner = nullptr;
    QPointer<QTextBrowser> m_window;
};

#endif
