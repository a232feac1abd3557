// SPDX-License-Identifier: MIT
#include "helpviewer.h"

#include "testfiles.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QWidget>

// The help window: made once for its owner, filled afresh on every showing.
class TestHelpViewer : public QObject
{
    Q_OBJECT

private slots:
    void missingFileShowsNothing()
    {
        QTemporaryDir dir;
        QWidget owner;
        HelpViewer help(&owner);
        const QString fileName = dir.filePath(QStringLiteral("TARVIK.HLP"));
        const Status shown = help.showFile(fileName);
        QVERIFY(!shown.isOk());
        QCOMPARE(shown.errorText(), QStringLiteral("Cannot open the help file %1").arg(fileName));
        QVERIFY(!owner.findChild<QTextBrowser *>());
        help.close();
    }

    void showsTheFileInOneWindowOfItsOwner()
    {
        QTemporaryDir dir;
        QWidget owner;
        HelpViewer help(&owner);
        const QString fileName = dir.filePath(QStringLiteral("TARVIK.HLP"));
        writeTestFile(fileName, "<h1>First</h1><img src=\"logo.png\">");
        QVERIFY(help.showFile(fileName).isOk());
        auto *window = owner.findChild<QTextBrowser *>(QStringLiteral("HelpWindow"));
        QVERIFY(window);
        QVERIFY(window->isWindow());
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Tarvik Help"));
        QCOMPARE(window->searchPaths(), QStringList{dir.path()});

        writeTestFile(fileName, "<h1>Second</h1>");
        QVERIFY(help.showFile(fileName).isOk());
        QCOMPARE(owner.findChildren<QTextBrowser *>().size(), 1);
        QCOMPARE(window->toPlainText(), QStringLiteral("Second"));

        help.close();
        QVERIFY(!window->isVisible());
    }

    // The steps on the calculator as the 48G and 48GX take them: XModem's
    // XRECV and XSEND with the name in quotes, PRLCD to the wire.
    void theShippedHelpNamesTheCalculatorsSteps()
    {
        QWidget owner;
        HelpViewer help(&owner);
        QVERIFY(help.showFile(QStringLiteral(TARVIK_HELP_FILE)).isOk());
        const QString text = owner.findChild<QTextBrowser *>(QStringLiteral("HelpWindow"))->toPlainText();
        for (const char *step : {"'PRG1' XRECV", "'PRG1' XSEND", "PRLCD", "-34 SF", "no XModem",
                                 "socat pty,raw,echo=0,link="}) {
            QVERIFY2(text.contains(QLatin1String(step)), step);
        }
        // RECV is Kermit's receive: never the step for an XModem send.
        QVERIFY(!text.contains(QLatin1String("(RECV,")));
        help.close();
    }
};

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
