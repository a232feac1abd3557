// SPDX-License-Identifier: MIT
#include "scratchdir.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

QTemporaryDir &directory()
{
    static QTemporaryDir made(QDir::tempPath() + QStringLiteral("/tarvik-scratch-XXXXXX"));
    return made;
}

} // namespace

const QString &scratchDirectory()
{
    static const QString path = [] {
        if (!directory().isValid())
            std::abort();
        return directory().path();
    }();
    return path;
}

QString scratchPath(const QString &fileName)
{
    return scratchDirectory() + QLatin1Char('/') + fileName;
}

void abortWithoutScratch()
{
    directory().remove();
    std::abort();
}
