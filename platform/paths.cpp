// SPDX-License-Identifier: MIT
#include "paths.h"

namespace {

qsizetype lastSeparator(const QString &path)
{
    return path.lastIndexOf(QLatin1Char('/'));
}

} // namespace

QString fileNameWithoutDirectory(const QString &path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString directoryWithSeparator(const QString &path)
{
    return path.left(lastSeparator(path) + 1);
}
