#ifndef TARVIK_SAFEFILE_H
#define TARVIK_SAFEFILE_H

#include <QByteArray>
#include <QString>

// Replaces a file's contents as a whole: the old file stays as it was unless
// every byte of the new contents reached the disk. False on any failure (a
// missing directory, a read-only file, a full disk).
[[nodiscard]] bool replaceFileContents(const QString &path, const QByteArray &contents);

#endif
