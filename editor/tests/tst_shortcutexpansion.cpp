// SPDX-License-Identifier: MIT
#include "shortcutexpansion.h"
#include "shortcuttable.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

// An editor text wired as the editor windows wire theirs: every key-down and
// key-up goes to the expansion first; a key-down it expanded goes no further.
class ExpandingMemo : public QPlainTextEdit
{
public:
    explicit ExpandingMemo(ShortCutExpansion &expansion) : m_expansion(expansion)
    {
        setObjectName(QStringLiteral("Memo1"));
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!m_expansion.Memo1KeyDown(this, *event))
            QPlainTextEdit::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent *event) override
    {
        m_expansion.Memo1KeyUp(this, *event);
        QPlainTextEdit::keyReleaseEvent(event);
    }

private:
    ShortCutExpansion &m_expansion;
};

class TestShortCutExpansion : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void replacesTheSelectionAndKeepsTheClipboard();
    void clipboardWithoutText_data();
    void clipboardWithoutText();
    void combinationsOwnMeaningDoesNotFollow_data();
    void combinationsOwnMeaningDoesNotFollow();
    void ctrlShiftDigit();
    void autoRepeatInsertsOnce_data();
    void autoRepeatInsertsOnce();
    void ordinaryKeysAreOrdinary_data();
    void ordinaryKeysAreOrdinary();
    void changedEntriesActAtOnce();

private:
    void press(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    void release(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers, bool autoRepeat);

    ShortCutTable m_table;
};

namespace {
const Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
const Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

void selectRange(QPlainTextEdit &editor, int from, int to)
{
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}
} // namespace

void TestShortCutExpansion::init()
{
    m_table = ShortCutTable();
    m_table.setEntry(1, "abc");
    QApplication::clipboard()->setText("xyz");
}

void TestShortCutExpansion::press(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers,
                                  bool autoRepeat)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
}

void TestShortCutExpansion::release(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers,
                                    bool autoRepeat)
{
    QKeyEvent event(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
}

void TestShortCutExpansion::replacesTheSelectionAndKeepsTheClipboard()
{
    ShortCutExpansion expansion(m_table);
    ExpandingMemo memo(expansion);
    memo.setPlainText("(12)");
    selectRange(memo, 1, 3);
    QTest::keyClick(&memo, Qt::Key_A, Ctrl);
    QCOMPARE(memo.toPlainText(), QString("(abc)"));
    QCOMPARE(memo.textCursor().position(), 4);
    QVERIFY(!memo.textCursor().hasSelection());
    QVERIFY(!memo.isReadOnly());
    QCOMPARE(QApplication::clipboard()->text(), QString("xyz"));
}

void TestShortCutExpansion::clipboardWithoutText_data()
{
    QTest::addColumn<QString>("content");
    QTest::newRow("picture") << "picture";
    QTest::newRow("nothing") << "nothing";
    QTest::newRow("empty text") << "empty text";
}

void TestShortCutExpansion::clipboardWithoutText()
{
    QFETCH(QString, content);
    QClipboard *clipboard = QApplication::clipboard();
    if (content == "picture") {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        clipboard->setImage(picture);
        QVERIFY(!clipboard->mimeData()->hasText());
    } else if (content == "nothing") {
        clipboard->clear();
    } else {
        clipboard->setText(QString());
    }
    ShortCutExpansion expansion(m_table);
    ExpandingMemo memo(expansion);
    memo.setPlainText("12");
    selectRange(memo, 0, 2);
    QTest::keyClick(&memo, Qt::Key_A, Ctrl);
    QCOMPARE(memo.toPlainText(), QString("abc"));
    QCOMPARE(clipboard->text(), QString("abc"));
    QVERIFY(!clipboard->mimeData()->hasImage());
}

// Each of these would change the text on its own in the editor; after the
// expansion exactly the shortcut text has gone in.
void TestShortCutExpansion::combinationsOwnMeaningDoesNotFollow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("entry");
    QTest::newRow("Ctrl+A selects all") << int(Qt::Key_A) << 1;
    QTest::newRow("Ctrl+V pastes") << int(Qt::Key_V) << 22;
    QTest::newRow("Ctrl+Z undoes") << int(Qt::Key_Z) << 26;
}

void TestShortCutExpansion::combinationsOwnMeaningDoesNotFollow()
{
    QFETCH(int, key);
    QFETCH(int, entry);
    m_table.setEntry(entry, "<s>");
    ShortCutExpansion expansion(m_table);
    ExpandingMemo memo(expansion);
    memo.setPlainText("one two");
    selectRange(memo, 3, 3);
    QTest::keyClick(&memo, Qt::Key(key), Ctrl);
    QCOMPARE(memo.toPlainText(), QString("one<s> two"));
    QVERIFY(!memo.textCursor().hasSelection());
    QTest::keyClicks(&memo, "q");
    QCOMPARE(memo.toPlainText(), QString("one<s>q two"));
}

void TestShortCutExpansion::ctrlShiftDigit()
{
    m_table.setEntry(68, "five");
    m_table.setEntry(32, "plain five");
    ShortCutExpansion expansion(m_table);
    ExpandingMemo memo(expansion);
    QTest::keyClick(&memo, Qt::Key_5, CtrlShift);
    QCOMPARE(memo.toPlainText(), QString("five"));
}

void TestShortCutExpansion::autoRepeatInsertsOnce_data()
{
    QTest::addColumn<bool>("repeatsWithKeyUps");
    QTest::newRow("key-downs only (Windows)") << false;
    QTest::newRow("key-up and key-down pairs (X11)") << true;
}

void TestShortCutExpansion::autoRepeatInsertsOnce()
{
    QFETCH(bool, repeatsWithKeyUps);
    ShortCutExpansion expansion(m_table);
    ExpandingMemo memo(expansion);
    press(&memo, Qt::Key_Control, Qt::NoModifier, false);
    press(&memo, Qt::Key_A, Ctrl, false);
    for (int i = 0; i < 10; ++i) {
        if (repeatsWithKeyUps)
            release(&memo, Qt::Key_A, Ctrl, true);
        press(&memo, Qt::Key_A, Ctrl, true);
    }
    QVERIFY(memo.isReadOnly());
    release(&memo, Qt::Key_A, Ctrl, false);
    release(&memo, Qt::Key_Control, Ctrl, false);
    QCOMPARE(memo.toPlainText(), QString("abc"));
    QVERIFY(!memo.isReadOnly());
    QCOMPARE(QApplication::clipboard()->text(), QString("xyz"));
    QTest::keyClick(&memo, Qt::Key_A, Ctrl);
    QCOMPARE(memo.toPlainText(), QString("abcabc"));
}

// With every other entry defined, these keys do in the editor exactly what
// they do in an editor without shortcuts.
void TestShortCutExpansion::ordinaryKeysAreOrdinary_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Ctrl+Alt+A") << int(Qt::Key_A) << (Ctrl | Qt::AltModifier);
    QTest::newRow("Shift+A") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("A") << int(Qt::Key_A) << Qt::KeyboardModifiers();
    QTest::newRow("Ctrl+F1") << int(Qt::Key_F1) << Ctrl;
    QTest::newRow("Ctrl+keypad 1") << int(Qt::Key_1) << (Ctrl | Qt::KeypadModifier);
    QTest::newRow("Ctrl+Shift+keypad 5") << int(Qt::Key_5) << (CtrlShift | Qt::KeypadModifier);
    QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << Ctrl;
    QTest::newRow("empty entry Ctrl+B") << int(Qt::Key_B) << Ctrl;
    QTest::newRow("empty entry Ctrl+A selects all") << int(Qt::Key_A) << Ctrl;
}

void TestShortCutExpansion::ordinaryKeysAreOrdinary()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    for (int n = 1; n <= ShortCutCount; ++n)
        m_table.setEntry(n, "!");
    m_table.clearEntry(2);
    if (QByteArray(QTest::currentDataTag()).contains("Ctrl+A selects"))
        m_table.clearEntry(1);

    ShortCutExpansion expansion(m_table);
    ExpandingMemo memo(expansion);
    QPlainTextEdit reference;
    for (QPlainTextEdit *editor : {static_cast<QPlainTextEdit *>(&memo), &reference}) {
        editor->setPlainText("one two");
        selectRange(*editor, 5, 5);
        QTest::keyClick(editor, Qt::Key(key), modifiers);
    }
    QCOMPARE(memo.toPlainText(), reference.toPlainText());
    QCOMPARE(memo.textCursor().position(), reference.textCursor().position());
    QCOMPARE(memo.textCursor().anchor(), reference.textCursor().anchor());
    QVERIFY(!memo.isReadOnly());
    QCOMPARE(QApplication::clipboard()->text(), QString("xyz"));
}

void TestShortCutExpansion::changedEntriesActAtOnce()
{
    ShortCutExpansion expansion(m_table);
    ExpandingMemo memo(expansion);
    QTest::keyClick(&memo, Qt::Key_A, Ctrl);
    m_table.setEntry(1, "de");
    QTest::keyClick(&memo, Qt::Key_A, Ctrl);
    QCOMPARE(memo.toPlainText(), QString("abcde"));
}

QTEST_MAIN(TestShortCutExpansion)
#include "tst_shortcutexpansion.moc"
