// SPDX-License-Identifier: MIT
#include "clipboardinsert.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

// Checks that InsertViaClipboard puts text into Qt edit controls and leaves the clipboard text as
// it was. Each test seeds the clipboard with "xyz", calls the function on a local widget, then
// compares the widget's text and the clipboard. The clipboard is shared by the tests, so each
// seeds it anew.
class TestClipboardInsert : public QObject
{
    Q_OBJECT

private slots:
    void insertsAtTheCaretAndRestoresTheClipboard();
    void readOnlyControlsTakeNothing();
    void callerActsBeforeTheClipboardIsRestored();
};

void TestClipboardInsert::insertsAtTheCaretAndRestoresTheClipboard()
{
    QApplication::clipboard()->setText("xyz");
    QLineEdit line("1234");
    line.setSelection(1, 2);
    // Selection (1, 2) covers "23", which the insert replaces. The literal is split because
    // "\x8db" would read b as another hex digit.
    InsertViaClipboard(&line,
                       QByteArray("\x8d"
                                  "b"));
    QCOMPARE(line.text(), QString("1") + QChar(0x2192) + "b4");
    // Start 1 plus two inserted characters gives 3.
    QCOMPARE(line.cursorPosition(), 3);
    QCOMPARE(QApplication::clipboard()->text(), QString("xyz"));
}

void TestClipboardInsert::readOnlyControlsTakeNothing()
{
    QApplication::clipboard()->setText("xyz");
    QLineEdit line("12");
    line.setReadOnly(true);
    InsertViaClipboard(&line, "ab");
    QCOMPARE(line.text(), QString("12"));

    QPlainTextEdit editor("12");
    editor.setReadOnly(true);
    InsertViaClipboard(&editor, "ab");
    QCOMPARE(editor.toPlainText(), QString("12"));
    QCOMPARE(QApplication::clipboard()->text(), QString("xyz"));
}

void TestClipboardInsert::callerActsBeforeTheClipboardIsRestored()
{
    QApplication::clipboard()->setText("xyz");
    QPlainTextEdit editor;
    QString clipboardDuringStep;
    // The lambda samples the clipboard mid-call, before "xyz" returns.
    InsertViaClipboard(&editor, "abc", [&] { clipboardDuringStep = QApplication::clipboard()->text(); });
    QCOMPARE(clipboardDuringStep, QString("abc"));
    QCOMPARE(editor.toPlainText(), QString("abc"));
    QCOMPARE(QApplication::clipboard()->text(), QString("xyz"));
}

QTEST_MAIN(TestClipboardInsert)
#include "tst_clipboardinsert.moc"
