// SPDX-License-Identifier: MIT
#ifndef TARVIK_SCRATCHDIR_H
#define TARVIK_SCRATCHDIR_H

#include <QString>

// A directory of this process's own in the temporary folder, made at the
// first call and removed with everything in it when the process exits: the
// fuzz targets that go through real files leave nothing behind.
const QString &scratchDirectory();

// A path in that directory.
QString scratchPath(const QString &fileName);

// Removes the directory, then aborts: a fuzz target's end on a broken
// promise, which skips what runs at exit. libFuzzer saves the input.
[[noreturn]] void abortWithoutScratch();

#endif
