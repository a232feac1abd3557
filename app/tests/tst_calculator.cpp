// SPDX-License-Identifier: MIT
// The Calculator window opened from the frame, offscreen, against the
// scripted calculator in SERVER mode: what its status line says, the
// caption of a window a variable opens in, and the command line's history.
#include "calcclient.h"
#include "calculator.h"
#include "calcserverrig.h"
#include "calctextedit.h"
#include "childfrm.h"
#include "documentcommands.h"
#include "mainunit.h"
#include "scripteddialogs.h"
#include "startup.h"
#include "testfiles.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

constexpr int WaitMs = 60000;

struct Fixture
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    TarvikWindows windows;
    TMainForm *frame = nullptr;
    TCalculatorForm *calculator = nullptr;

    explicit Fixture(const QString &device) : windows(createWindowsWith(device))
    {
        frame = windows.MainForm.get();
        frame->show();
        frame->findChild<QAction *>(QStringLiteral("Calculator1"))->trigger();
        calculator = frame->findChild<TCalculatorForm *>(QStringLiteral("Calculator"));
    }
    TarvikWindows createWindowsWith(const QString &device)
    {
        writeTestFile(dir.filePath(QStringLiteral("TARVIK.INI")),
                      "[Settings]\nShowSetStart=0\n[Ports]\nCOM1=" + device.toLocal8Bit() + "\n");
        return createWindows(dir.path() + QLatin1Char('/'), dir.path() + QLatin1Char('/'), dialogs,
                             false);
    }
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return !calculator->client().busy(); }, WaitMs);
    }
    QString status() const { return calculator->StatusLine->text(); }
};

} // namespace

class TestCalculator : public QObject
{
    Q_OBJECT
private slots:
    void failuresAreSaidAndTheWindowGoesOn();
    void variableOpensInAWindowNamedForIt();
    void commandLineKeepsItsHistory();
    void sendWithoutAWindowIsSaid();
};

void TestCalculator::failuresAreSaidAndTheWindowGoesOn()
{
    CalcServerRig rig; // nobody answers until the server starts
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(rig.nearPath()); }, 10000));
    Fixture f(rig.nearPath());
    QVERIFY(f.calculator);
    QVERIFY(f.calculator->isVisible());
    f.calculator->client().setTickMilliseconds(5);
    // Showing the window asked for the list; no server answers it.
    QVERIFY(f.waitIdle());
    QVERIFY2(f.status().contains(QLatin1String("out"), Qt::CaseInsensitive), qPrintable(f.status()));
    QCOMPARE(f.calculator->VariableList->topLevelItemCount(), 0);

    // The calculator's own error message, then the list once it answers.
    f.calculator->client().setTickMilliseconds(150);
    rig.addVariable(QStringLiteral("A"), "\"a\"");
    QVERIFY(rig.start());
    f.calculator->client().get("MISSING");
    QVERIFY(f.waitIdle());
    QVERIFY2(f.status().contains(QLatin1String("Undefined Name")), qPrintable(f.status()));
    f.calculator->RefreshButton->click();
    QVERIFY(f.waitIdle());
    QCOMPARE(f.status(), QStringLiteral("Ready"));
    QCOMPARE(f.calculator->VariableList->topLevelItemCount(), 1);
    QCOMPARE(f.calculator->windowTitle(), QStringLiteral("Calculator - { HOME }"));
}

void TestCalculator::variableOpensInAWindowNamedForIt()
{
    CalcServerRig rig;
    rig.addVariable(QStringLiteral("%8DX"), "%%HP: T(3)A(R)F(.);\r\n\"\\->\"\r\n");
    QVERIFY(rig.start());
    Fixture f(rig.nearPath());
    QVERIFY(f.waitIdle());
    QTreeWidget *list = f.calculator->VariableList;
    QCOMPARE(list->topLevelItemCount(), 1);
    // The name in the calculator's characters: an arrow and X.
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("\u2192X"));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("Program"));
    list->setCurrentItem(list->topLevelItem(0));
    f.calculator->GetButton->click();
    QVERIFY(f.waitIdle());
    const QList<TChildEditForm *> editors = f.frame->documents().editors();
    QCOMPARE(editors.size(), 1);
    QCOMPARE(editors.first()->windowTitle(), QStringLiteral("\u2192X"));
    QCOMPARE(editors.first()->Memo1->calculatorBytes(), QByteArray("\"\x8d\"\r\n"));
    QVERIFY(editors.first()->isModified());
}

void TestCalculator::commandLineKeepsItsHistory()
{
    CalcServerRig rig;
    QVERIFY(rig.start());
    Fixture f(rig.nearPath());
    QVERIFY(f.waitIdle());
    QLineEdit *line = f.calculator->CommandLine;
    for (const char *command : {"1", "2 +"}) {
        line->setText(QString::fromLatin1(command));
        QTest::keyClick(line, Qt::Key_Return);
        QVERIFY(line->text().isEmpty());
        QVERIFY(f.waitIdle());
    }
    QCOMPARE(f.calculator->ReplyText->toPlainText(), QStringLiteral("3\n"));
    QTest::keyClick(line, Qt::Key_Up);
    QCOMPARE(line->text(), QStringLiteral("2 +"));
    QTest::keyClick(line, Qt::Key_Up);
    QCOMPARE(line->text(), QStringLiteral("1"));
    QTest::keyClick(line, Qt::Key_Up);
    QCOMPARE(line->text(), QStringLiteral("1"));
    QTest::keyClick(line, Qt::Key_Down);
    QTest::keyClick(line, Qt::Key_Down);
    QCOMPARE(line->text(), QString());
    QCOMPARE(rig.log(),
             (QStringList{QStringLiteral("G D"), QStringLiteral("C 1"), QStringLiteral("C 2 +")}));
}

void TestCalculator::sendWithoutAWindowIsSaid()
{
    CalcServerRig rig;
    QVERIFY(rig.start());
    Fixture f(rig.nearPath());
    QVERIFY(f.waitIdle());
    f.calculator->SendWindowButton->click();
    QCOMPARE(f.status(), QStringLiteral("No editor window to send"));
    // A new window has no name to give the variable.
    f.frame->documents().NewFileClick();
    f.calculator->SendWindowButton->click();
    QVERIFY2(f.status().startsWith(QLatin1String("Save the window first")), qPrintable(f.status()));
    QVERIFY(!f.calculator->client().busy());
    QCOMPARE(rig.log(), QStringList{QStringLiteral("G D")});
}

QTEST_MAIN(TestCalculator)
#include "tst_calculator.moc"
