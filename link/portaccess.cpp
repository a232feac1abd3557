// SPDX-License-Identifier: MIT
#include "portaccess.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif

namespace {

#if defined(Q_OS_LINUX)
// The number N of /dev/pts/N, when the device is a pseudo-terminal's slave.
std::optional<int> ptyIndex(const QString &canonicalDevice)
{
    const QLatin1String prefix("/dev/pts/");
    if (!canonicalDevice.startsWith(prefix))
        return std::nullopt;
    bool isNumber = false;
    const int index = canonicalDevice.mid(prefix.size()).toInt(&isNumber);
    return isNumber ? std::optional<int>(index) : std::nullopt;
}

QString linkTarget(const QString &path)
{
    const QByteArray native = path.toLocal8Bit();
    char target[4096];
    const ssize_t length = ::readlink(native.constData(), target, sizeof target);
    return length > 0 ? QString::fromLocal8Bit(target, int(length)) : QString();
}

// The pty a master descriptor stands for: Linux shows it in the
// descriptor's fdinfo as "tty-index:\tN".
std::optional<int> masterIndex(const QString &pidDir, const QString &fd)
{
    QFile info(pidDir + QStringLiteral("/fdinfo/") + fd);
    if (!info.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = info.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("tty-index:"))
            continue;
        bool isNumber = false;
        const int index = line.mid(int(std::strlen("tty-index:"))).trimmed().toInt(&isNumber);
        return isNumber ? std::optional<int>(index) : std::nullopt;
    }
    return std::nullopt;
}

// When the machine booted, in seconds since the epoch: the "btime" line of
// /proc/stat, which the kernel gives in whole seconds.
std::optional<qint64> bootTime()
{
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = stat.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("btime "))
            continue;
        bool isNumber = false;
        const qint64 seconds = line.mid(int(std::strlen("btime "))).trimmed().toLongLong(&isNumber);
        return isNumber ? std::optional<qint64>(seconds) : std::nullopt;
    }
    return std::nullopt;
}

QString processName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}
#endif

// The PID a lock file names: ASCII digits (UUCP's "%10d\n", or the first
// of Qt's three lines), or a binary number of four bytes as older UUCP
// programs wrote it; 0 when it names none.
qint64 lockOwner(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.read(256);
    bool isNumber = false;
    const qint64 pid = bytes.split('\n').value(0).trimmed().toLongLong(&isNumber);
    if (isNumber)
        return pid;
    if (bytes.size() == 4) {
        qint32 binary = 0;
        std::memcpy(&binary, bytes.constData(), sizeof binary);
        return binary;
    }
    return 0;
}

// Names in the order people count them: ttyS2 before ttyS10. A number at
// the end counts by its value.
bool naturalLess(const QString &a, const QString &b)
{
    const auto split = [](const QString &name) {
        qsizetype digits = name.size();
        while (digits > 0 && name.at(digits - 1).isDigit())
            --digits;
        return std::make_pair(name.left(digits), name.mid(digits));
    };
    const auto [prefixA, numberA] = split(a);
    const auto [prefixB, numberB] = split(b);
    if (prefixA != prefixB || numberA.isEmpty() || numberB.isEmpty())
        return a < b;
    if (numberA.size() != numberB.size())
        return numberA.size() < numberB.size();
    return numberA < numberB;
}

void addLockNames(const QString &device, QStringList &names)
{
    QString belowDev = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    belowDev.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const QString &name :
         {QStringLiteral("LCK..") + belowDev, QStringLiteral("LCK..") + QFileInfo(device).fileName()}) {
        if (!names.contains(name))
            names << name;
    }
}

} // namespace

bool processAlive(qint64 pid)
{
#if defined(Q_OS_UNIX)
    if (pid <= 0)
        return false;
    // A process of another user answers with EPERM: it is there all the same.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    return false;
#endif
}

std::optional<qint64> startTicksFromStat(const QByteArray &stat)
{
    // "PID (name) state ppid ...": the name may hold spaces and ')' itself,
    // so the fields are counted from the last ')'. The start is field 22,
    // the 20th after the name.
    constexpr int StartField = 19;
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(nameEnd + 1).simplified().split(' ');
    if (fields.size() <= StartField)
        return std::nullopt;
    bool isNumber = false;
    const qint64 ticks = fields.at(StartField).toLongLong(&isNumber);
    return isNumber && ticks >= 0 ? std::optional<qint64>(ticks) : std::nullopt;
}

std::optional<QDateTime> processStartTime(qint64 pid)
{
#if defined(Q_OS_LINUX)
    if (pid <= 0)
        return std::nullopt;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<qint64> ticks = startTicksFromStat(stat.readAll());
    const std::optional<qint64> boot = bootTime();
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!ticks || !boot || ticksPerSecond <= 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*boot * 1000 + *ticks * 1000 / ticksPerSecond);
#else
    Q_UNUSED(pid);
    return std::nullopt;
#endif
}

bool lockMayBeOwnedBy(const QDateTime &lockWritten, const std::optional<QDateTime> &processStarted)
{
    // The boot time is cut to whole seconds and moves a little as the clock
    // is set: a start from it may be off by a second either way.
    constexpr qint64 StartMarginMs = 2000;
    if (!processStarted || !processStarted->isValid() || !lockWritten.isValid())
        return true;
    return lockWritten.msecsTo(*processStarted) <= StartMarginMs;
}

std::optional<PortHolder> findPortHolder(const QString &device, qint64 ownPid)
{
#if defined(Q_OS_LINUX)
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return std::nullopt;
    const std::optional<int> index = ptyIndex(target);
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : processes) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber || pid == ownPid)
            continue;
        const QString pidDir = QStringLiteral("/proc/") + entry;
        const QString fdDir = pidDir + QStringLiteral("/fd/");
        bool holdsDevice = false;
        bool farEnd = false;
        for (const QString &fd : QDir(fdDir).entryList(QDir::Files | QDir::System)) {
            const QString link = linkTarget(fdDir + fd);
            if (link == target)
                holdsDevice = true;
            else if (index
                     && (link == QLatin1String("/dev/ptmx") || link == QLatin1String("/dev/pts/ptmx"))
                     && masterIndex(pidDir, fd) == index)
                farEnd = true;
        }
        if (holdsDevice && !farEnd)
            return PortHolder{pid, processName(pid)};
    }
#else
    Q_UNUSED(device);
    Q_UNUSED(ownPid);
#endif
    return std::nullopt;
}

QStringList portLockDirectories()
{
    return {QStringLiteral("/var/lock"),
            QStringLiteral("/etc/locks"),
            QStringLiteral("/var/spool/locks"),
            QStringLiteral("/var/spool/uucp"),
            QStringLiteral("/tmp"),
            QStringLiteral("/var/tmp"),
            QStringLiteral("/var/lock/lockdev"),
            QStringLiteral("/run/lock")};
}

std::optional<PortLock> findPortLock(const QString &device, const QStringList &directories)
{
    QStringList names;
    addLockNames(device, names);
    const QString canonical = QFileInfo(device).canonicalFilePath();
    if (!canonical.isEmpty())
        addLockNames(canonical, names);
    QSet<QString> seen;
    for (const QString &directory : directories) {
        const QString real = QFileInfo(directory).canonicalFilePath();
        if (real.isEmpty() || seen.contains(real))
            continue;
        seen.insert(real);
        for (const QString &name : names) {
            const QString path = directory + QLatin1Char('/') + name;
            const QFileInfo lockFile(path);
            const qint64 pid = lockFile.exists() ? lockOwner(path) : 0;
            if (processAlive(pid) && lockMayBeOwnedBy(lockFile.lastModified(), processStartTime(pid)))
                return PortLock{pid, path};
        }
    }
    return std::nullopt;
}

QString portProblem(const QString &device, qint64 ownPid)
{
    if (!QFileInfo::exists(device))
        return NoSuchDeviceText;
#if defined(Q_OS_UNIX)
    const QByteArray native = QFile::encodeName(device);
    if (::access(native.constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM))
        return QStringLiteral("permission denied (is the user in the group dialout?)");
#endif
    if (const std::optional<PortLock> lock = findPortLock(device))
        return QStringLiteral("locked by PID %1 (%2)").arg(lock->pid).arg(lock->path);
    if (const std::optional<PortHolder> holder = findPortHolder(device, ownPid))
        return QStringLiteral("in use by PID %1 (%2)").arg(holder->pid).arg(holder->name);
    return QString();
}

QList<SerialDeviceChoice> serialDeviceChoices(const QString &devDir)
{
    const auto sorted = [](QStringList names) {
        std::sort(names.begin(), names.end(), naturalLess);
        return names;
    };
    QList<SerialDeviceChoice> choices;
    const QDir byId(devDir + QStringLiteral("/serial/by-id"));
    for (const QString &name : sorted(byId.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))) {
        const QString path = byId.filePath(name);
        const QString target = QFileInfo(path).canonicalFilePath();
        choices.append(
            {path,
             target.isEmpty() ? path : QStringLiteral("%1 (%2)").arg(path, QFileInfo(target).fileName())});
    }
    const QDir dev(devDir);
    for (const char *pattern : {"ttyUSB*", "ttyACM*", "ttyS*"}) {
        const QStringList names = dev.entryList({QLatin1String(pattern)}, QDir::System | QDir::Files);
        for (const QString &name : sorted(names))
            choices.append({dev.filePath(name), dev.filePath(name)});
    }
    return choices;
}
