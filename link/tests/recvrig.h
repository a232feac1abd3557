// SPDX-License-Identifier: MIT
#ifndef TARVIK_RECVRIG_H
#define TARVIK_RECVRIG_H

#include "calctextedit.h"
#include "childfrm.h"
#include "documentcommands.h"
#include "ptyline.h"
#include "receivecommand.h"
#include "recvhp.h"
#include "shortcutexpansion.h"
#include "shortcuttable.h"
#include "statustext.h"

#include <QMdiArea>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

// The receive dialog on a pseudo-terminal. Received strings open in editor
// windows of an MDI area of the rig's own.
struct ReceiveRig : PtyLine
{
    TReceiveFromHP dialog{port, dialogs};
    QMdiArea area;
    QString statusLine; // the frame's status line
    ShortCutTable table;
    ShortCutExpansion expansion{table};
    std::unique_ptr<DocumentCommands> documents = [this] {
        DocumentFrame frame;
        frame.mdiArea = &area;
        frame.dialogs = &dialogs;
        frame.expansion = [this]() -> ShortCutExpansion & { return expansion; };
        frame.defaultDirectory = [this] { return dir.path(); };
        frame.statusText = [this] { return statusLine; };
        frame.setStatusText = [this](const QString &text) { statusLine = text; };
        return std::make_unique<DocumentCommands>(std::move(frame));
    }();

    // Runs the command "Receive from HP" and presses Close once the
    // transfer has ended, or after timeoutMs whatever happened (Abort first).
    void runCommand(int timeoutMs = 60000)
    {
        QTimer closer;
        int waited = 0;
        QObject::connect(&closer, &QTimer::timeout, &dialog, [&] {
            waited += 20;
            if (waited >= timeoutMs)
                dialog.AbortButton->click();
            if (dialog.xmodem().finished() && dialog.isVisible())
                dialog.CloseButton->click();
        });
        closer.start(20);
        ReceiveFromHP48(dialog, *documents, dialogs, dir.path());
    }

    QList<TChildEditForm *> editors() const { return documents->editors(); }
};

#endif
