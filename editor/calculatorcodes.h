// SPDX-License-Identifier: MIT
#ifndef TARVIK_CALCULATORCODES_H
#define TARVIK_CALCULATORCODES_H

#include <QByteArray>
#include <QChar>
#include <QString>

#include <optional>

// The calculator's 8-bit character set. Text stays in calculator bytes on
// disk and on the line; these map it to Unicode only for the screen and the
// clipboard, one character per byte, so that every byte survives a round trip.
//
// Codes 0-30 that are not tab or line breaks, 129 (x with a macron, which
// has no single Unicode character) and 173 (a soft hyphen, which text layout
// draws only where it breaks a line) use private-use characters U+E000 +
// code; the program's own font ZU48Zuro draws them. Other programs do not
// know those, so the clipboard carries the usual characters instead.

QChar calculatorCodeToUnicode(quint8 code);

// The character that shows a code standing alone, as the palette does: as
// calculatorCodeToUnicode, but the tab and the line breaks, which text lays
// out as space, give their boxes (U+E000 + code) too.
QChar calculatorCodeGlyph(quint8 code);

// The calculator code of a character, also for a few look-alikes that other
// programs use (for example U+2220 for the angle sign); nothing when the
// calculator has no such character.
std::optional<quint8> unicodeToCalculatorCode(QChar ch);

// What a code is called for a screen reader: the character itself where
// Unicode has one that shows (A, the angle sign, x with a macron as x and
// the combining macron), and words for the codes that show as a box or as
// nothing ("control code 5", "tab", "space", "soft hyphen").
QString calculatorCharacterName(quint8 code);

// Calculator bytes as display text: CR LF becomes a line break ('\n').
QString calculatorBytesToText(const QByteArray &bytes);

// Display text as calculator bytes: each line break ('\n', U+2028, U+2029)
// becomes CR LF. Characters without a calculator code become '?'.
QByteArray textToCalculatorBytes(const QString &text);

// Calculator bytes as text for other programs, by way of the clipboard: like
// calculatorBytesToText, but the control codes are the control characters, 129 is x
// followed by the combining macron U+0304 and 173 is the soft hyphen. The
// text ends before a code 0.
QString calculatorBytesToClipboardText(const QByteArray &bytes);

// Text from elsewhere (the clipboard, a keyboard), with every character that
// has no calculator code replaced by '?', so that nothing vanishes unseen.
// x followed by U+0304 is code 129. The text ends before the first character
// of code 0 (U+0000 or U+E000): a text never holds that code.
QString toCalculatorText(const QString &text);

#endif
