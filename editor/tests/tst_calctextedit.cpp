// SPDX-License-Identifier: MIT
#include "calcfont.h"
#include "calctextedit.h"
#include "clipboardinsert.h"
#include "calculatorcodes.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

// The editor windows' text control on its own: what may go into it, and
// what it gives to other programs.
class TestCalcTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void readOnlyTakesNothing_data();
    void readOnlyTakesNothing();
    void codeZeroNeverEnters_data();
    void codeZeroNeverEnters();
    void pasteWithinTheLimit_data();
    void pasteWithinTheLimit();
    void typingStopsAtTheLimit_data();
    void typingStopsAtTheLimit();
    void hugePasteIsRefused();
    void replacementWithinTheLimit_data();
    void replacementWithinTheLimit();
    void clipboardCarriesUsualCharacters_data();
    void clipboardCarriesUsualCharacters();
    void everyCodeSurvivesCopyAndPaste();
    void everyCodeIsVisible_data();
    void everyCodeIsVisible();

private:
    static void paste(CalcTextEdit &editor, const QString &text);
    static void drop(CalcTextEdit &editor, const QString &text);
};

namespace {

void moveToEnd(CalcTextEdit &editor)
{
    QTextCursor cursor = editor.textCursor();
    cursor.movePosition(QTextCursor::End);
    editor.setTextCursor(cursor);
}

} // namespace

void TestCalcTextEdit::initTestCase()
{
    QVERIFY(registerCalculatorFont());
}

void TestCalcTextEdit::init()
{
    QApplication::clipboard()->setText(QStringLiteral("xyz"));
}

void TestCalcTextEdit::paste(CalcTextEdit &editor, const QString &text)
{
    QApplication::clipboard()->setText(text);
    editor.paste();
}

void TestCalcTextEdit::drop(CalcTextEdit &editor, const QString &text)
{
    QMimeData data;
    data.setText(text);
    const QPoint at = editor.cursorRect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &move);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.viewport(), &dropped);
}

// Every way in by which text arrives from outside honours read-only.
void TestCalcTextEdit::readOnlyTakesNothing_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("paste") << "paste";
    QTest::newRow("InsertViaClipboard (palette, shortcut)") << "insert";
    QTest::newRow("drop") << "drop";
    QTest::newRow("typed key") << "key";
}

void TestCalcTextEdit::readOnlyTakesNothing()
{
    QFETCH(QString, way);
    CalcTextEdit editor;
    editor.setCalculatorBytes("12");
    moveToEnd(editor);
    editor.setReadOnly(true);
    if (way == QLatin1String("paste"))
        paste(editor, QStringLiteral("abc"));
    else if (way == QLatin1String("insert"))
        InsertViaClipboard(&editor, "abc");
    else if (way == QLatin1String("drop"))
        drop(editor, QStringLiteral("abc"));
    else
        QTest::keyClicks(&editor, QStringLiteral("ab"));
    QCOMPARE(editor.calculatorBytes(), QByteArray("12"));
}

// Code 0 ends a text wherever it comes from, so it is never saved and never
// cuts a file short when it is opened again.
void TestCalcTextEdit::codeZeroNeverEnters_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("text");
    QTest::newRow("pasted private-use box") << "paste" << QStringLiteral("ab\uE000cd");
    QTest::newRow("pasted NUL") << "paste" << (QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"));
    QTest::newRow("dropped private-use box") << "drop" << QStringLiteral("ab\uE000cd");
    QTest::newRow("typed private-use box") << "key" << QStringLiteral("ab\uE000cd");
}

void TestCalcTextEdit::codeZeroNeverEnters()
{
    QFETCH(QString, way);
    QFETCH(QString, text);
    CalcTextEdit editor;
    if (way == QLatin1String("paste")) {
        paste(editor, text);
    } else if (way == QLatin1String("drop")) {
        drop(editor, text);
    } else {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(&editor, &press);
        }
    }
    QVERIFY(!editor.calculatorBytes().contains('\0'));
    QVERIFY(editor.calculatorBytes().startsWith("ab"));
}

// The text as a file stays within 32758 bytes, CR LF counted as two: a
// paste that would pass it inserts nothing and says so.
void TestCalcTextEdit::pasteWithinTheLimit_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("taken");
    const int limit = int(CalcTextEdit::MaxTextBytes);
    QTest::newRow("50,000 characters") << QByteArray() << 0 << QString(50000, QLatin1Char('x')) << false;
    QTest::newRow("exactly the limit") << QByteArray() << 0 << QString(limit, QLatin1Char('x')) << true;
    QTest::newRow("one byte over") << QByteArray() << 0 << QString(limit + 1, QLatin1Char('x')) << false;
    QTest::newRow("line breaks count twice")
        << QByteArray(limit - 3, 'a') << 0 << QStringLiteral("b\nc") << false;
    QTest::newRow("line breaks count twice, fits")
        << QByteArray(limit - 4, 'a') << 0 << QStringLiteral("b\r\nc") << true;
    QTest::newRow("replacing a selection frees its bytes")
        << (QByteArray(limit - 2, 'a') + "\r\n") << 2 << QStringLiteral("xy") << true;
}

void TestCalcTextEdit::pasteWithinTheLimit()
{
    QFETCH(QByteArray, before);
    QFETCH(int, selected);
    QFETCH(QString, pasted);
    QFETCH(bool, taken);
    CalcTextEdit editor;
    editor.setCalculatorBytes(before);
    moveToEnd(editor);
    QTextCursor cursor = editor.textCursor();
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, selected == 2 ? 1 : 0);
    if (selected == 2) // the final line break: one character, two bytes
        QCOMPARE(cursor.selectedText().size(), 1);
    editor.setTextCursor(cursor);
    QSignalSpy refused(&editor, &CalcTextEdit::growthRefused);
    paste(editor, pasted);
    QCOMPARE(refused.size(), taken ? 0 : 1);
    QVERIFY(editor.textBytes() <= CalcTextEdit::MaxTextBytes);
    QCOMPARE(editor.calculatorBytes().size(), editor.textBytes());
    if (!taken)
        QCOMPARE(editor.calculatorBytes(), before);
    else
        QVERIFY(editor.calculatorBytes() != before);
}

void TestCalcTextEdit::typingStopsAtTheLimit_data()
{
    QTest::addColumn<int>("free");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a letter into the last byte") << 1 << int(Qt::Key_Q) << true;
    QTest::newRow("a letter at the limit") << 0 << int(Qt::Key_Q) << false;
    QTest::newRow("Enter into the last byte") << 1 << int(Qt::Key_Return) << false;
    QTest::newRow("Enter into the last two bytes") << 2 << int(Qt::Key_Return) << true;
}

void TestCalcTextEdit::typingStopsAtTheLimit()
{
    QFETCH(int, free);
    QFETCH(int, key);
    QFETCH(bool, taken);
    CalcTextEdit editor;
    const QByteArray before(CalcTextEdit::MaxTextBytes - free, 'a');
    editor.setCalculatorBytes(before);
    moveToEnd(editor);
    QSignalSpy refused(&editor, &CalcTextEdit::growthRefused);
    QTest::keyClick(&editor, Qt::Key(key));
    QCOMPARE(refused.size(), taken ? 0 : 1);
    QCOMPARE(editor.calculatorBytes().size() > before.size(), taken);
    QVERIFY(editor.textBytes() <= CalcTextEdit::MaxTextBytes);
}

// Twenty megabytes from another program are turned down without building
// the text they would have made.
void TestCalcTextEdit::hugePasteIsRefused()
{
    CalcTextEdit editor;
    editor.setCalculatorBytes("keep");
    QSignalSpy refused(&editor, &CalcTextEdit::growthRefused);
    paste(editor, QString(20 * 1024 * 1024, QLatin1Char('y')));
    QCOMPARE(refused.size(), 1);
    QCOMPARE(editor.calculatorBytes(), QByteArray("keep"));
    QVERIFY(!editor.document()->isModified());
}

// Replacing the whole text (the translations do) keeps the same limit; a
// text that shrinks is taken even when the old one was past it.
void TestCalcTextEdit::replacementWithinTheLimit_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("taken");
    const int limit = int(CalcTextEdit::MaxTextBytes);
    QTest::newRow("exactly the limit") << QByteArray("a") << QByteArray(limit, 'x') << true;
    QTest::newRow("one byte over") << QByteArray("a") << QByteArray(limit + 1, 'x') << false;
    QTest::newRow("a lone line feed counts twice")
        << QByteArray("a") << (QByteArray(limit - 1, 'x') + '\n') << false;
    QTest::newRow("line breaks count twice, fits")
        << QByteArray("a") << (QByteArray(limit - 2, 'x') + "\r\n") << true;
    QTest::newRow("shrinking a text already past the limit")
        << (QByteArray(limit - 10, 'a') + QByteArray(20, '\n')) << QByteArray(limit + 5, 'x') << true;
}

void TestCalcTextEdit::replacementWithinTheLimit()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, taken);
    CalcTextEdit editor;
    editor.setCalculatorBytes(before);
    const QByteArray shown = editor.calculatorBytes();
    QSignalSpy refused(&editor, &CalcTextEdit::growthRefused);
    editor.replaceCalculatorBytes(after);
    QCOMPARE(refused.size(), taken ? 0 : 1);
    QCOMPARE(editor.document()->isModified(), taken);
    QCOMPARE(editor.document()->isUndoAvailable(), taken);
    if (taken)
        QVERIFY(editor.calculatorBytes() != shown);
    else
        QCOMPARE(editor.calculatorBytes(), shown);
}

// Copied text holds the characters other programs know: the control codes
// themselves, x with a combining macron, the soft hyphen; a paste of them
// gives the calculator codes back.
void TestCalcTextEdit::clipboardCarriesUsualCharacters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("clipboard");
    QTest::newRow("code 1") << QByteArray("a\x01") << QStringLiteral("a\u0001");
    QTest::newRow("code 12") << QByteArray("\x0C") << QStringLiteral("\u000C");
    QTest::newRow("code 30") << QByteArray("\x1E") << QStringLiteral("\u001E");
    QTest::newRow("x bar") << QByteArray("\x81=2") << QStringLiteral("x\u0304=2");
    QTest::newRow("soft hyphen") << QByteArray("\xAD") << QStringLiteral("\u00AD");
    QTest::newRow("lines") << QByteArray("1\r\n2") << QStringLiteral("1\n2");
    QTest::newRow("arrow") << QByteArray("\x8D") << QStringLiteral("\u2192");
}

void TestCalcTextEdit::clipboardCarriesUsualCharacters()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, clipboard);
    CalcTextEdit editor;
    editor.setCalculatorBytes(bytes);
    editor.selectAll();
    editor.copy();
    QCOMPARE(QApplication::clipboard()->text(), clipboard);

    CalcTextEdit other;
    other.paste();
    QCOMPARE(other.calculatorBytes(), bytes);
}

void TestCalcTextEdit::everyCodeSurvivesCopyAndPaste()
{
    QByteArray all;
    for (int code = 1; code < 256; ++code) {
        if (code != '\r')
            all += char(code);
    }
    CalcTextEdit editor;
    editor.setCalculatorBytes(all);
    editor.selectAll();
    editor.copy();
    CalcTextEdit other;
    other.paste();
    QByteArray expected = all;
    expected.replace('\n', "\r\n");
    QCOMPARE(other.calculatorBytes(), expected);
}

// What the palette shows, the editor shows: each code takes a cell of the
// fixed-pitch font and draws ink in it.
void TestCalcTextEdit::everyCodeIsVisible_data()
{
    QTest::addColumn<int>("code");
    for (int code = 1; code < 256; ++code) {
        if (code != '\t' && code != '\n' && code != '\r' && code != ' ' && code != 160)
            QTest::addRow("%d", code) << code;
    }
}

void TestCalcTextEdit::everyCodeIsVisible()
{
    QFETCH(int, code);
    CalcTextEdit editor;
    editor.setFont(calculatorFont(12));
    editor.resize(120, 60);
    constexpr int Count = 3;
    editor.setCalculatorBytes(QByteArray(Count, char(code)));
    const QImage image = editor.viewport()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 160)
                ++dark;
        }
    }
    QVERIFY2(dark > 0, qPrintable(QStringLiteral("code %1 draws nothing").arg(code)));
    const QTextLayout *layout = editor.document()->firstBlock().layout();
    QVERIFY(layout && layout->lineCount() == 1);
    const qreal cell = QFontMetricsF(editor.font()).horizontalAdvance(QLatin1Char('x'));
    const QTextLine line = layout->lineAt(0);
    QCOMPARE(line.cursorToX(Count) - line.cursorToX(0), Count * cell);
}

QTEST_MAIN(TestCalcTextEdit)
#include "tst_calctextedit.moc"
