// SPDX-License-Identifier: MIT
// Renders the program's picture for the desktop's icon theme:
//   tarvik_iconpng ROOT SIZE...
// writes ROOT/<size>x<size>/apps/tarvik.png for each size (pixels). Runs at
// build time, without a display.
#include "artwork.h"

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: tarvik_iconpng ROOT SIZE...\n", stderr);
        return 2;
    }
    const QDir root(arguments.at(1));
    for (const QString &argument : arguments.mid(2)) {
        bool isNumber = false;
        const int size = argument.toInt(&isNumber);
        if (!isNumber || size < 1) {
            std::fprintf(stderr, "tarvik_iconpng: not a size: %s\n", qPrintable(argument));
            return 2;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = root.filePath(folder + QStringLiteral("/tarvik.png"));
        if (!root.mkpath(folder) || !tarvikPicture(QSize(size, size)).save(path, "PNG")) {
            std::fprintf(stderr, "tarvik_iconpng: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
