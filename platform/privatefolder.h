// SPDX-License-Identifier: MIT
#ifndef TARVIK_PRIVATEFOLDER_H
#define TARVIK_PRIVATEFOLDER_H

#include <QString>

// A folder of this run's own for a file that lives only while the program
// uses it (the transfer file), which no other user can reach, rename or
// plant a link in. It is made in runtimeFolder/tarvik when runtimeFolder (the
// user's $XDG_RUNTIME_DIR) is set and tarvik there is a folder of the user's
// that nobody else may enter, else in tempFolder, as
// "tarvik-<process id>-XXXXXX" with mode 0700. On the way, the folders of
// this name that earlier runs of the user's left behind (killed before they
// could remove them: their process is gone) are removed. The folder goes,
// with what it holds, with the object.
class PrivateFolder
{
public:
    PrivateFolder(const QString &runtimeFolder, const QString &tempFolder);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    // Ends in a separator. When no folder could be made it names one that
    // does not exist, so that a file there fails with its path in the message.
    const QString &path() const { return m_path; }

    // The running program's: $XDG_RUNTIME_DIR and the system's temporary folder.
    static QString runtimeFolder();
    static QString tempFolder();

private:
    QString m_path;
    bool m_made = false;
};

// Removes a file of ours that a killed run left where the program keeps its
// files: only a regular file (not a link) of the user's in a folder where
// nobody else can have made or swapped it. False when it is left alone.
bool removeOwnLeftover(const QString &path);

#endif
