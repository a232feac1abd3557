// SPDX-License-Identifier: MIT
#include "privatefolder.h"

#include "safefile.h"

#include <QDir>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *FolderPrefix = "tarvik-";
constexpr mode_t OthersMask = S_IRWXG | S_IRWXO;

// A real folder (not a link) of the user's that nobody else may enter.
bool isPrivateFolder(const QByteArray &folder)
{
    struct stat status
    {
    };
    return ::lstat(folder.constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::geteuid() && (status.st_mode & OthersMask) == 0;
}

// The process id in a name "tarvik-<pid>-XXXXXX", or 0 for any other name.
pid_t folderProcess(const QByteArray &name)
{
    if (!name.startsWith(FolderPrefix))
        return 0;
    const QByteArray rest = name.mid(qsizetype(qstrlen(FolderPrefix)));
    const qsizetype dash = rest.indexOf('-');
    if (dash <= 0 || rest.size() - dash - 1 != 6)
        return 0;
    bool ok = false;
    const qlonglong pid = rest.left(dash).toLongLong(&ok);
    return ok && pid > 0 ? pid_t(pid) : 0;
}

bool processIsGone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Unlinks every entry of the folder (it holds files only), then the folder.
void removeFolder(const QByteArray &folder)
{
    if (DIR *entries = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(entries)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                ::unlink((folder + '/' + name).constData());
        }
        ::closedir(entries);
    }
    ::rmdir(folder.constData());
}

void removeLeftFolders(const QByteArray &base)
{
    DIR *entries = ::opendir(base.constData());
    if (!entries)
        return;
    QList<QByteArray> gone;
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        const pid_t pid = folderProcess(name);
        if (pid != 0 && pid != ::getpid() && processIsGone(pid) && isPrivateFolder(base + '/' + name))
            gone.append(base + '/' + name);
    }
    ::closedir(entries);
    for (const QByteArray &folder : gone)
        removeFolder(folder);
}

QByteArray withoutSeparator(const QString &folder)
{
    QByteArray native = nativeFileName(QDir::fromNativeSeparators(folder));
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    return native;
}

// runtimeFolder/tarvik, made when missing, if it is the user's alone.
QByteArray privateBase(const QString &runtimeFolder)
{
    if (runtimeFolder.isEmpty())
        return {};
    const QByteArray runtime = withoutSeparator(runtimeFolder);
    const QByteArray base = runtime + "/tarvik";
    if (!isPrivateFolder(runtime))
        return {};
    ::mkdir(base.constData(), 0700);
    return isPrivateFolder(base) ? base : QByteArray();
}

} // namespace

PrivateFolder::PrivateFolder(const QString &runtimeFolder, const QString &tempFolder)
{
    QByteArray base = privateBase(runtimeFolder);
    if (base.isEmpty())
        base = withoutSeparator(tempFolder);
    removeLeftFolders(base);
    QByteArray pattern = base + '/' + FolderPrefix + QByteArray::number(qlonglong(::getpid()))
        + "-XXXXXX";
    m_made = ::mkdtemp(pattern.data()) != nullptr;
    m_path = fileNameFromNative(pattern) + QLatin1Char('/');
}

PrivateFolder::~PrivateFolder()
{
    if (m_made)
        removeFolder(withoutSeparator(m_path));
}

QString PrivateFolder::runtimeFolder()
{
    return qEnvironmentVariable("XDG_RUNTIME_DIR");
}

QString PrivateFolder::tempFolder()
{
    return QDir::tempPath();
}

bool removeOwnLeftover(const QString &path)
{
    const QByteArray native = nativeFileName(path);
    struct stat status
    {
    };
    if (::lstat(native.constData(), &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_uid != ::geteuid())
        return false;
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".")
        : slash == 0                    ? QByteArray("/")
                                        : native.left(slash);
    struct stat folderStatus
    {
    };
    if (::stat(folder.constData(), &folderStatus) != 0 || (folderStatus.st_mode & (S_IWGRP | S_IWOTH)))
        return false;
    return ::unlink(native.constData()) == 0;
}
