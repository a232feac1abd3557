#include "artwork.h"
#include "calcfont.h"
#include "mainunit.h"
#include "paths.h"
#include "qtuserdialogs.h"
#include "startup.h"
#include "userdialogs.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(ApplicationTitle));
    QApplication::setWindowIcon(QIcon(tarvikPicture(QSize(32, 32))));

    registerCalculatorFont();
    QtUserDialogs dialogs;
    const QString programDir = directoryWithSeparator(
        QDir::fromNativeSeparators(QApplication::applicationFilePath()));
    TarvikWindows windows = createWindows(programDir, dialogs, true);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    windows.MainForm->setCommandLine(arguments);
    windows.MainForm->show();
    windows.MainForm->activateWindow();
    return QApplication::exec();
}
