// SPDX-License-Identifier: MIT
#ifndef TARVIK_STALELOCKS_H
#define TARVIK_STALELOCKS_H

class QString;

// Removes the lock files in /var/lock that name a pseudo-terminal the test
// has just made (device: /dev/pts/N or a link to it), under both names a
// lock of it goes by: LCK..pts_N (Qt's, minicom's) and LCK..N (C-Kermit's).
//
// A program killed while it had a pty of the same number open (C-Kermit
// killed by a test, a test stopped by its time limit) left its lock behind.
// The PID in it soon belongs to some other process, as PIDs wrap around on
// a busy machine, and then the lock looks live to C-Kermit, which refuses
// the line (the program sees that the process started after the lock was
// written). The pty is new, so no lock can be about it.
void removeLocksOfNewPty(const QString &device);

#endif
