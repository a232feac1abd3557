// SPDX-License-Identifier: MIT
#include "programfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

QString programDataFolder(const QString &executableFolder, const QString &userConfigFolder,
                          const QString &earlierFolder)
{
    const QString own = withSeparator(QDir::fromNativeSeparators(executableFolder));
    const QFileInfo beside(own);
    // A writable bin folder says nothing: ~/.local/bin is the user's own,
    // and what is written there outlives an uninstall.
    if (QFileInfo(own + QLatin1String(HelpFileName)).isFile() && beside.isDir() && beside.isWritable())
        return own;
    const QString folder = withSeparator(QDir::fromNativeSeparators(userConfigFolder));
    if (QFileInfo::exists(folder))
        return folder;
    // A folder that cannot be made shows up later, as the failure to write
    // the settings or the transfer file, with that file's name.
    QDir().mkpath(folder);
    if (!earlierFolder.isEmpty()) {
        const QString earlier = withSeparator(QDir::fromNativeSeparators(earlierFolder));
        // The settings file and the shortcut file; a copy, so that an
        // older copy of the program still finds its own.
        for (const char *name : {"TARVIK.INI", "TARVIK.SC"})
            QFile::copy(earlier + QLatin1String(name), folder + QLatin1String(name));
    }
    return folder;
}

QString runningProgramDataFolder()
{
    // Named here rather than by AppConfigLocation, which would put an
    // organisation's folder in between once one is set.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return programDataFolder(QCoreApplication::applicationDirPath(),
                             withSeparator(config) + QLatin1String(ProgramName),
                             withSeparator(data) + QLatin1String(ProgramName));
}

QStringList sharedFileFolders(const QString &executableFolder)
{
    const QDir executable(QDir::fromNativeSeparators(executableFolder));
    return {withSeparator(executable.path()),
            withSeparator(
                QDir::cleanPath(executable.filePath(QStringLiteral(TARVIK_SHARED_FROM_BINDIR))))};
}

QString findSharedFile(const QStringList &folders, const QString &fileName)
{
    for (const QString &folder : folders) {
        if (QFileInfo(folder + fileName).isFile())
            return folder + fileName;
    }
    return folders.isEmpty() ? fileName : folders.first() + fileName;
}
