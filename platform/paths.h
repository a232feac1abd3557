// SPDX-License-Identifier: MIT
#ifndef TARVIK_PATHS_H
#define TARVIK_PATHS_H

#include <QString>

// The part of a path after its last directory separator ("/", and on
// Windows also "\" and the drive colon).
QString fileNameWithoutDirectory(const QString &path);

// The directory of a file's path, ending in a separator, as the program
// keeps its own directory: everything up to and including the last separator.
QString directoryWithSeparator(const QString &path);

#endif
