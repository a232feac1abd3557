// SPDX-License-Identifier: MIT
#ifndef TARVIK_PTYLINE_H
#define TARVIK_PTYLINE_H

#include "ptypair.h"
#include "scripteddialogs.h"
#include "serialline.h"

#include <QTemporaryDir>

// A serial line on a pseudo-terminal: COM1 is the pty's slave, the test
// plays the calculator on its master. Message boxes go to scripted dialogs,
// and a scratch directory of its own holds the files.
struct PtyLine
{
    QTemporaryDir dir;
    PtyPair pty;
    ScriptedDialogs dialogs;
    SerialLineSettings settings = [this] {
        SerialLineSettings s;
        s.devices[0] = pty.slavePath();
        return s;
    }();
    SerialLine port{[this] { return settings; }};
};

#endif
