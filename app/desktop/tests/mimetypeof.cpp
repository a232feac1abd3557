// SPDX-License-Identifier: MIT
// Prints the MIME type Qt gives each file named, one a line, as a file
// dialog or a file manager built on Qt would see it.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const QMimeDatabase database;
    const QStringList files = QCoreApplication::arguments().mid(1);
    for (const QString &file : files)
        out << database.mimeTypeForFile(file).name() << '\n';
    return 0;
}
