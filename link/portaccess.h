// SPDX-License-Identifier: MIT
#ifndef TARVIK_PORTACCESS_H
#define TARVIK_PORTACCESS_H

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Who else has a serial device: a process holding it open, or a lock file
// naming a live process. Two programs on one line steal each other's bytes,
// so the line refuses a device that someone else has, and says who.

struct PortHolder
{
    qint64 pid = 0;
    QString name; // the process's command name, as the system shows it
};

// Another process that has the device open, as far as the system lets us
// see (on Linux, the descriptors under /proc of the processes we may look
// into). A process that holds the master side of the pseudo-terminal
// behind the device (a socat bridge, an emulator, a relay) is the far end
// of the cable, not a second reader, whether or not it also holds the
// slave. Our own process does not count.
std::optional<PortHolder> findPortHolder(const QString &device, qint64 ownPid);

struct PortLock
{
    qint64 pid = 0;
    QString path; // the lock file
};

// The folders where serial programs keep their lock files, in the order Qt
// looks for a writable one.
QStringList portLockDirectories();

// A lock file for the device whose owner is alive, in either common form:
// UUCP's (cu, minicom: the PID as ASCII, "%10d\n", or as a 4-byte binary
// number) and Qt's (the PID on the first of three lines). The names looked
// for are "LCK.." and the device's name below /dev with '/' as '_' (as Qt
// names its own), and "LCK.." and the last part of the name (as UUCP does),
// for the device as given and for the device a link leads to. A lock whose
// owner has gone is stale and does not count, and neither does one whose
// PID now belongs to a process that started after the lock was written.
std::optional<PortLock> findPortLock(const QString &device,
                                     const QStringList &directories = portLockDirectories());

// Whether a process of that number is running (also one of another user).
bool processAlive(qint64 pid);

// When the process started, to the clock tick; nullopt where the system
// does not say (no /proc, a process we may not look at, one that is gone).
std::optional<QDateTime> processStartTime(qint64 pid);

// The start of a process in clock ticks after boot, from the text of its
// /proc/PID/stat; nullopt when the text holds none.
std::optional<qint64> startTicksFromStat(const QByteArray &stat);

// Whether a lock file last written at lockWritten can be the lock of the
// process that has its PID now, which started at processStarted. One that
// started later did not write it: the PID was its writer's, and has been
// given again. The boot time the start is counted from has whole seconds,
// so a lock written up to a couple of seconds before the start still
// counts, and so does any lock when the start is not known.
bool lockMayBeOwnedBy(const QDateTime &lockWritten, const std::optional<QDateTime> &processStarted);

inline constexpr QLatin1String NoSuchDeviceText("no such device");

// The device's problem before an open, in words for the user: "no such
// device", "permission denied (is the user in the group dialout?)",
// "locked by PID 1234 (/var/lock/LCK..ttyUSB0)", "in use by PID 1234
// (minicom)"; empty when nothing stands in the way.
QString portProblem(const QString &device, qint64 ownPid);

// A device the settings dialog offers for a port.
struct SerialDeviceChoice
{
    QString path;  // what the "Ports" section gets
    QString label; // what the list shows: the path, and for a name by id its device
};

// The serial devices the machine has, under devDir ("/dev"): the names of
// /dev/serial/by-id first (they stay with the adapter whatever number it
// gets), each with the device it stands for, then the ttyUSB, ttyACM and
// ttyS devices that exist, each group in natural order (ttyS2 before
// ttyS10).
QList<SerialDeviceChoice> serialDeviceChoices(const QString &devDir = QStringLiteral("/dev"));

#endif
