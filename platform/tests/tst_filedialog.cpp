// SPDX-License-Identifier: MIT
#include "filedialog.h"
#include "qtuserdialogs.h"
#include "scripteddialogs.h"

#include <QTest>

class TestFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheLastNameAndAddsTheExtension_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no extension") << QStringLiteral("/tmp/prog") << QStringLiteral("/tmp/prog.hp");
        QTest::newRow("own extension")
            << QStringLiteral("/tmp/prog.txt") << QStringLiteral("/tmp/prog.txt");
        QTest::newRow("dot in directory only")
            << QStringLiteral("/tmp/a.b/prog") << QStringLiteral("/tmp/a.b/prog.hp");
    }
    void keepsTheLastNameAndAddsTheExtension()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        FileDialogRequest request;
        request.defaultExtension = QStringLiteral("hp");
        request.fileName = QStringLiteral("*.hp");
        FileDialog dialog(FileDialog::Kind::Save, request);
        ScriptedDialogs dialogs;
        dialogs.fileAnswers = {chosen, std::nullopt};
        QCOMPARE(dialog.execute(dialogs), std::optional<QString>(expected));
        QCOMPARE(dialogs.fileDialogs.at(0).fileName, QStringLiteral("*.hp"));
        // Cancelled the next time, it offered the name chosen before.
        QCOMPARE(dialog.execute(dialogs), std::nullopt);
        QCOMPARE(dialogs.fileDialogs.at(1).fileName, expected);
    }

    void extensionOfAFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("extension");
        QTest::newRow("one pattern") << QStringLiteral("PNG files (*.png)") << QStringLiteral("png");
        QTest::newRow("first of several")
            << QStringLiteral("Tarvik files (*.hp *.tvk)") << QStringLiteral("hp");
        QTest::newRow("any file") << QStringLiteral("All Files (*.*)") << QString();
        QTest::newRow("bare star") << QStringLiteral("Everything (*)") << QString();
        QTest::newRow("no parentheses") << QStringLiteral("*.bmp") << QStringLiteral("bmp");
    }
    void extensionOfAFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, extension);
        QCOMPARE(nameFilterExtension(filter), extension);
    }

    void convertsFilters()
    {
        QCOMPARE(qtNameFilters(QStringLiteral("Tarvik files|*.hp;*.tvk|All Files (*.*)|*.*")),
                 QStringList(
                     {QStringLiteral("Tarvik files (*.hp *.tvk)"), QStringLiteral("All Files (*.*)")}));
    }

    // A save dialog that reports its filter: a name typed without an
    // extension gets the chosen filter's, and the next showing starts on it.
    void choiceFollowsTheFilter_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << 0 << QStringLiteral("/tmp/prog.hp");
        QTest::newRow("second") << 1 << QStringLiteral("/tmp/prog.txt");
        QTest::newRow("any file: the default") << 2 << QStringLiteral("/tmp/prog.hp");
    }
    void choiceFollowsTheFilter()
    {
        QFETCH(int, filter);
        QFETCH(QString, expected);
        FileDialogRequest request;
        request.filter = QStringLiteral(
            "Calculator text|*.hp|ASCII transfer form|*.txt;*.hp|All files|*.*");
        request.defaultExtension = QStringLiteral("hp");
        request.extensionFollowsFilter = true;
        FileDialog dialog(FileDialog::Kind::Save, request);
        ScriptedDialogs dialogs;
        dialogs.fileAnswers = {QStringLiteral("/tmp/prog"), std::nullopt};
        dialogs.filterAnswers = {filter};
        const std::optional<FileChoice> choice = dialog.executeChoice(dialogs);
        QVERIFY(choice);
        QCOMPARE(choice->fileName, expected);
        QCOMPARE(choice->filterIndex, filter);
        QCOMPARE(dialog.executeChoice(dialogs), std::nullopt);
        QCOMPARE(dialogs.fileDialogs.at(1).filterIndex, filter);
        QCOMPARE(dialogs.fileDialogs.at(1).fileName, expected);
    }

    void extensionOfAFilterString()
    {
        const QString filter = QStringLiteral("Text|*.txt;*.hp|Any|*.*|Odd|*.h?|None|x");
        QCOMPARE(filterExtension(filter, 0), QStringLiteral("txt"));
        QCOMPARE(filterExtension(filter, 1), QString());
        QCOMPARE(filterExtension(filter, 2), QString());
        QCOMPARE(filterExtension(filter, 3), QString());
        QCOMPARE(filterExtension(filter, 4), QString());
        QCOMPARE(filterExtension(filter, -1), QString());
    }
};

QTEST_GUILESS_MAIN(TestFileDialog)
#include "tst_filedialog.moc"
