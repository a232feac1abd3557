// SPDX-License-Identifier: MIT
#include "qtuserdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// The real file dialog behind the interface, answered by the test while it
// runs.
class TestQtUserDialogs : public QObject
{
    Q_OBJECT

private:
    // Runs whileShown on the dialog as soon as it is up.
    static void onDialog(const std::function<void(QFileDialog &)> &whileShown)
    {
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, whileShown] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                timer->deleteLater();
                timer->stop();
                whileShown(*dialog);
            }
        });
        timer->start();
    }

private slots:
    // The save dialog shows the filter asked for, with its extension, and
    // reports the one the user leaves it on.
    void saveDialogReportsItsFilter()
    {
        QTemporaryDir dir;
        FileDialogRequest request;
        request.title = QStringLiteral("Save As");
        request.filter = QStringLiteral(
            "Calculator text|*.hp|ASCII transfer form|*.txt;*.hp|All files|*.*");
        request.defaultExtension = QStringLiteral("hp");
        request.initialDirectory = dir.path();
        request.extensionFollowsFilter = true;
        request.filterIndex = 1;
        QString shownFilter;
        QString shownSuffix;
        onDialog([&](QFileDialog &dialog) {
            shownFilter = dialog.selectedNameFilter();
            shownSuffix = dialog.defaultSuffix();
            dialog.selectNameFilter(QStringLiteral("All files (*.*)"));
            dialog.selectFile(dir.filePath(QStringLiteral("prog.hp")));
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        QtUserDialogs dialogs;
        const std::optional<FileChoice> choice = dialogs.saveFileChoice(request);
        QCOMPARE(shownFilter, QStringLiteral("ASCII transfer form (*.txt *.hp)"));
        QCOMPARE(shownSuffix, QStringLiteral("txt"));
        QVERIFY(choice);
        QCOMPARE(choice->fileName, dir.filePath(QStringLiteral("prog.hp")));
        QCOMPARE(choice->filterIndex, 2);
    }
};

QTEST_MAIN(TestQtUserDialogs)
#include "tst_qtuserdialogs.moc"
