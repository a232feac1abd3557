// SPDX-License-Identifier: MIT
#ifndef TARVIK_OTHERUSER_H
#define TARVIK_OTHERUSER_H

#include <QString>
#include <QStringList>

// Another user on the same machine: "nobody", reached with util-linux's
// setpriv. Only root can become someone else, so the tests that need a
// second user skip when they run as anyone else.
namespace OtherUser {

// Whether this process may run commands as nobody.
bool available();

// Runs the program with its arguments as nobody (its group nogroup, no
// other groups); true when it exits with status 0.
bool run(const QString &program, const QStringList &arguments);

// Makes a folder that nobody may write to as well (mode 0777, or 01777
// with the sticky bit), as /tmp, a shared Downloads folder or a group's
// folder is; its parents are opened for passing through.
bool makeSharedFolder(const QString &path, bool sticky);

} // namespace OtherUser

#endif
