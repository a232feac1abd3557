// SPDX-License-Identifier: MIT
// Any UTF-16 text pasted into an editor window (two input bytes a code
// unit, lone surrogates included). toCalculatorText must give what a model
// written here gives, one code unit at a time: CR LF and a lone CR become a
// line break, x with the combining macron the calculator's x-bar, a
// surrogate pair one '?', the first code 0 (U+0000 or U+E000) ends the text,
// a character the calculator shows stays, a look-alike or a control
// character becomes the calculator's character, anything else '?'. Pasted at
// the caret, the editor then holds exactly the calculator bytes of that text
// around what it held, or nothing new when they would pass 32,758 bytes.
// Calculator bytes inserted by way of the clipboard land as the model reads
// their clipboard text (byte for byte when they hold no line break), and the
// clipboard gets its text back. The input
// as a document's bytes survives the editor unchanged.
#include "calctextedit.h"
#include "calculatorcodes.h"
#include "clipboardinsert.h"
#include "document.h"

#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QMimeData>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

CalcTextEdit &editor()
{
    static int argc = 1;
    static char name[] = "fuzz_pastetext";
    static char *argv[] = {name, nullptr};
    static QApplication *application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    Q_UNUSED(application);
    static CalcTextEdit *edit = new CalcTextEdit;
    return *edit;
}

// Each calculator code by the character the editor shows for it, and the
// other characters that stand for a code: look-alikes other programs write,
// the soft hyphen, and the control characters the editor shows as boxes.
const QHash<char16_t, quint8> &codesOfCharacters()
{
    static const QHash<char16_t, quint8> codes = [] {
        QHash<char16_t, quint8> table;
        for (int code = 0; code < 256; ++code)
            table.insert(calculatorCodeToUnicode(quint8(code)).unicode(), quint8(code));
        const std::pair<char16_t, quint8> alikes[] = {
            {u'\u2220', 128}, {u'\u2211', 133}, {u'\u25BA', 134},  {u'\u25B8', 134},
            {u'\u2B1B', 158}, {u'\u25FC', 158}, {u'\u2018', '\''}, {u'\u2019', '\''},
            {u'\u201C', '"'}, {u'\u201D', '"'}, {u'\u2013', '-'},  {u'\u2014', '-'},
            {u'\u2212', '-'}, {u'\u2028', 10},  {u'\u2029', 10},   {u'\u00AD', 173},
        };
        for (const auto &[unicode, code] : alikes)
            table.insert(unicode, code);
        for (char16_t control = 1; control < 31; ++control) {
            if (control != 9 && control != 10 && control != 13)
                table.insert(control, quint8(control));
        }
        return table;
    }();
    return codes;
}

QChar shown(char16_t unit)
{
    const auto found = codesOfCharacters().constFind(unit);
    return found == codesOfCharacters().constEnd() ? QLatin1Char('?')
                                                   : calculatorCodeToUnicode(found.value());
}

bool endsText(char16_t unit)
{
    return unit == 0 || unit == calculatorCodeToUnicode(0).unicode();
}

QString modelCalculatorText(const QString &text)
{
    QString result;
    bool afterCr = false;
    // A unit held until the next shows what it starts: x (x-bar with U+0304)
    // or a high surrogate (one '?' with a low one).
    std::optional<char16_t> held;
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (held) {
            const char16_t first = *held;
            held.reset();
            if (first == u'x' && unit == 0x0304) {
                result += calculatorCodeToUnicode(129);
                continue;
            }
            if (QChar::isHighSurrogate(first) && QChar::isLowSurrogate(unit)) {
                result += QLatin1Char('?');
                continue;
            }
            result += shown(first);
        }
        if (afterCr) {
            afterCr = false;
            if (unit == u'\n')
                continue;
        }
        if (endsText(unit))
            return result;
        if (unit == u'\r') {
            result += QLatin1Char('\n');
            afterCr = true;
        } else if (unit == u'x' || QChar::isHighSurrogate(unit)) {
            held = unit;
        } else {
            result += shown(unit);
        }
    }
    if (held)
        result += shown(*held);
    return result;
}

// The calculator bytes of text the editor shows: a line break is CR LF.
QByteArray modelBytes(const QString &text)
{
    QByteArray bytes;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\n'))
            bytes += "\r\n";
        else
            bytes += char(codesOfCharacters().value(ch.unicode()));
    }
    return bytes;
}

QString clipboardText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText() ? data->text() : QString();
}

// Puts the editor's caret between the first line and the rest.
void placeCaret(CalcTextEdit &edit)
{
    edit.setCalculatorBytes("A\r\nB");
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(2);
    edit.setTextCursor(cursor);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CalcTextEdit &edit = editor();
    QString text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text += QChar(char16_t(data[i] | (data[i + 1] << 8)));
    const QString calculator = toCalculatorText(text);
    check(calculator == modelCalculatorText(text));

    // Pasted from the clipboard, as whatever the clipboard gives back.
    constexpr qsizetype room = CalcTextEdit::MaxTextBytes - 4; // "A", CR LF, "B"
    QGuiApplication::clipboard()->setText(text);
    const QString offered = clipboardText();
    placeCaret(edit);
    edit.paste();
    const QByteArray pasted = modelBytes(modelCalculatorText(offered));
    check(edit.calculatorBytes() == (pasted.size() <= room ? "A\r\n" + pasted + "B" : "A\r\nB"));

    // Calculator bytes put in by way of the clipboard.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray inserted = nul >= 0 ? bytes.left(nul) : bytes;
    // Without line breaks they come back byte for byte.
    const QByteArray expected = modelBytes(modelCalculatorText(calculatorBytesToClipboardText(inserted)));
    if (!inserted.contains('\r') && !inserted.contains('\n'))
        check(expected == inserted);
    placeCaret(edit);
    InsertViaClipboard(&edit, bytes);
    check(edit.calculatorBytes() == (expected.size() <= room ? "A\r\n" + expected + "B" : "A\r\nB"));
    if (!offered.isEmpty())
        check(clipboardText() == offered.left(255));

    // The bytes as a document's text survive the editor.
    const QByteArray document = normalizeDocumentBytes(bytes);
    edit.setCalculatorBytes(document);
    check(edit.calculatorBytes() == document);
    return 0;
}
