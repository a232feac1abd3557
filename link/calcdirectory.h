// SPDX-License-Identifier: MIT
#ifndef TARVIK_CALCDIRECTORY_H
#define TARVIK_CALCDIRECTORY_H

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The calculator's answer to a directory request from its Kermit server: a
// path line "{ HOME DIR1 }  12345.5" (the current directory and the free
// memory in bytes), then one line per variable of that directory:
// "NAME 23.5 Program 40138" (name, size in bytes, type in English, which may
// take several words, and checksum as a decimal number). Names are the
// calculator's own bytes (its characters above 127 included); spaces
// separate the fields.

struct CalcVariable
{
    // A line that did not read as a variable keeps its text in raw, and
    // name, size, type and checksum stay empty.
    QByteArray raw;
    QByteArray name;
    QByteArray size;     // bytes, as the calculator writes it ("23.5")
    QByteArray type;     // "Program", "Real Number", "Directory", ...
    QByteArray checksum; // decimal, as written

    bool parsed() const { return !name.isEmpty(); }
    bool isDirectory() const { return type == "Directory"; }
};

struct CalcDirectory
{
    bool hasPath = false;      // the first line was a path line
    QList<QByteArray> path;    // "HOME", "DIR1": the directories from HOME down
    QByteArray freeMemory;     // bytes, as written; empty when the line had none
    QList<CalcVariable> lines; // every other line with text, in order
};

// Reads a directory reply; line ends CR LF, LF or CR. Nothing is dropped
// but empty lines: what does not read as a path or a variable stays as a
// raw line.
CalcDirectory parseDirectoryReply(QByteArrayView reply);

// The path as the calculator writes it: "{ HOME DIR1 }".
QByteArray directoryPathText(const CalcDirectory &directory);

#endif
