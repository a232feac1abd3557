#include "safefile.h"

#include <QFileInfo>
#include <QSaveFile>

bool replaceFileContents(const QString &path, const QByteArray &contents)
{
    // A replacement goes through wherever the directory is writable (and for
    // root always), so honour a file's read-only mark here.
    const QFileInfo info(path);
    if (info.exists() && !info.permissions().testFlag(QFileDevice::WriteOwner))
        return false;
    QSaveFile file(path);
    // Unbuffered, so that a short write shows in write()'s result: a buffered
    // QSaveFile can commit a file cut short by a full disk and report success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(contents) != contents.size())
        return false; // the destructor throws the partial file away
    return file.commit();
}
