#include "paths.h"

#include <algorithm>

namespace {

qsizetype lastSeparator(const QString &path)
{
#ifdef Q_OS_WIN
    qsizetype at = -1;
    for (const QChar separator : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        at = std::max(at, path.lastIndexOf(separator));
    return at;
#else
    return path.lastIndexOf(QLatin1Char('/'));
#endif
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
