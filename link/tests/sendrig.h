// SPDX-License-Identifier: MIT
#ifndef TARVIK_SENDRIG_H
#define TARVIK_SENDRIG_H

#include "gauge.h"
#include "ptyline.h"
#include "sendhp.h"
#include "statustext.h"
#include "transferimage.h"

// The send dialog on a pseudo-terminal. The program directory is the
// line's scratch directory.
struct SendRig : PtyLine
{
    QString programDir = dir.path() + QLatin1Char('/');
    TSendToHP dialog{port, dialogs, programDir};

    bool writeTransferFile(const QByteArray &text)
    {
        return WriteTransferFile(programDir, text).isOk();
    }
};

#endif
