// SPDX-License-Identifier: MIT
// The peer of the start-up and open benchmarks: a bare Qt MDI application
// with one editor window, as small as such a program gets. With a file name
// it shows that file (as Latin-1) in its editor.
//   bareapp [file]

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Bare MDI editor"));
    auto *area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    auto *editor = new QPlainTextEdit;
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        QFile file(arguments.at(1));
        if (file.open(QIODevice::ReadOnly))
            editor->setPlainText(QString::fromLatin1(file.readAll()));
        editor->setWindowTitle(arguments.at(1));
    }
    area->addSubWindow(editor)->showMaximized();
    frame.resize(435, 324);
    frame.move(215, 150);
    frame.show();
    return QApplication::exec();
}
