#include "safefile.h"

#include <QSaveFile>

bool replaceFileContents(const QString &path, const QByteArray &contents)
{
    QSaveFile file(path);
    // Unbuffered, so that a short write shows in write()'s result: a buffered
    // QSaveFile can commit a file cut short by a full disk and report success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(contents) != contents.size())
        return false; // the destructor throws the partial file away
    return file.commit();
}
