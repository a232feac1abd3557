// SPDX-License-Identifier: MIT
#ifndef TARVIK_PROGRAMFOLDERS_H
#define TARVIK_PROGRAMFOLDERS_H

#include <QString>
#include <QStringList>

// The application's name: the user's settings folder is named after it.
inline constexpr const char *ProgramName = "tarvik";

// The help file: a copy that has it beside the executable is portable.
inline constexpr const char *HelpFileName = "TARVIK.HLP";

// Where the program keeps what it writes (settings file, shortcut file,
// transfer file), ending in a separator. A portable copy (a build, an
// unpacked folder: the help file lies beside the executable) keeps them in
// the executable's own folder while that folder can be written. Everything
// else, an installed program above all, keeps them in the user's settings
// folder, created here when it is missing, whether or not it could write
// its bin folder. When the settings folder is made, the settings and
// shortcut files of earlierFolder (where an installed program kept them
// before, if given) are copied into it, so that they carry over. The
// arguments are folders, with or without a trailing separator.
QString programDataFolder(const QString &executableFolder, const QString &userConfigFolder,
                          const QString &earlierFolder = QString());

// The same for the running program: its executable's folder, else
// $XDG_CONFIG_HOME/tarvik (~/.config/tarvik), taking over the files of
// $XDG_DATA_HOME/tarvik (~/.local/share/tarvik) on first use.
QString runningProgramDataFolder();

// The folders that may hold the files the program only reads (the help file,
// the font licence), in the order they are searched: beside the executable,
// then share/tarvik/ of the prefix it is installed in. Each ends in a
// separator.
QStringList sharedFileFolders(const QString &executableFolder);

// The path of fileName in the first of the folders that holds it; the first
// folder's path when none does, so that a message can name where it belongs.
QString findSharedFile(const QStringList &folders, const QString &fileName);

#endif
