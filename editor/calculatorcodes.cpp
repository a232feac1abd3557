// SPDX-License-Identifier: MIT
#include "calculatorcodes.h"

#include "editortexts.h"

#include <QHash>

#include <array>

namespace {

constexpr char16_t PrivateUseBase = 0xE000;
constexpr char16_t SoftHyphen = 0x00AD;
constexpr char16_t CombiningMacron = 0x0304;
constexpr quint8 XMacronCode = 129;
constexpr quint8 SoftHyphenCode = 173;

// Control codes that show as boxes in the editor; on the clipboard they are
// the control characters themselves.
bool isBoxedControlCode(int code)
{
    return code < 31 && code != 9 && code != 10 && code != 13;
}

// Codes 128-159 as the calculator shows them.
constexpr std::array<char16_t, 32> Upper = {
    0x2221, 0xE081, 0x2207, 0x221A, 0x222B, 0x03A3, 0x25B6, 0x03C0, // 128-135
    0x2202, 0x2264, 0x2265, 0x2260, 0x03B1, 0x2192, 0x2190, 0x2193, // 136-143
    0x2191, 0x03B3, 0x03B4, 0x03B5, 0x03B7, 0x03B8, 0x03BB, 0x03C1, // 144-151
    0x03C3, 0x03C4, 0x03C9, 0x0394, 0x03A0, 0x03A9, 0x25A0, 0x221E, // 152-159
};

char16_t unicodeOf(int code)
{
    if (code == 9 || code == 10 || code == 13)
        return char16_t(code);
    if (code == 31)
        return 0x2026; // ellipsis
    if (code < 32)
        return char16_t(PrivateUseBase + code);
    if (code == 127)
        return 0x2592; // shaded box
    if (code == SoftHyphenCode)
        return char16_t(PrivateUseBase + code); // a soft hyphen is drawn only at a line break
    if (code >= 128 && code < 160)
        return Upper[code - 128];
    return char16_t(code);
}

} // namespace

QChar calculatorCodeGlyph(quint8 code)
{
    if (code == 9 || code == 10 || code == 13)
        return QChar(char16_t(PrivateUseBase + code));
    return QChar(unicodeOf(code));
}

QString calculatorCharacterName(quint8 code)
{
    switch (code) {
    case 9:
        return EditorTexts::tab();
    case 10:
        return EditorTexts::lineFeed();
    case 13:
        return EditorTexts::carriageReturn();
    case 32:
        return EditorTexts::space();
    case 160:
        return EditorTexts::noBreakSpace();
    case SoftHyphenCode:
        return EditorTexts::softHyphen();
    case XMacronCode:
        return QString(QLatin1Char('x')) + QChar(CombiningMacron);
    default:
        break;
    }
    if (isBoxedControlCode(code))
        return EditorTexts::controlCode(code);
    return QString(QChar(unicodeOf(code)));
}

namespace {

QHash<char16_t, quint8> buildReverse()
{
    QHash<char16_t, quint8> reverse;
    for (int code = 0; code < 256; ++code)
        reverse.insert(unicodeOf(code), quint8(code));
    // Look-alikes that other programs write for calculator characters.
    const std::pair<char16_t, quint8> alikes[] = {
        {0x2220, 128}, {0x2211, 133}, {0x25BA, 134},  {0x25B8, 134},
        {0x2B1B, 158}, {0x25FC, 158}, {0x2018, '\''}, {0x2019, '\''},
        {0x201C, '"'}, {0x201D, '"'}, {0x2013, '-'},  {0x2014, '-'},
        {0x2212, '-'}, {0x2029, 10},  {0x2028, 10},   {SoftHyphen, SoftHyphenCode},
    };
    for (const auto &[unicode, code] : alikes)
        reverse.insert(unicode, code);
    for (int code = 1; code < 31; ++code) {
        if (isBoxedControlCode(code))
            reverse.insert(char16_t(code), quint8(code));
    }
    return reverse;
}

const QHash<char16_t, quint8> &reverseTable()
{
    static const QHash<char16_t, quint8> table = buildReverse();
    return table;
}

// A character outside the basic plane takes two UTF-16 units; it has no
// calculator code and must become one '?', not two.
bool startsSurrogatePair(const QString &text, qsizetype i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
}

} // namespace

QChar calculatorCodeToUnicode(quint8 code)
{
    return QChar(unicodeOf(code));
}

std::optional<quint8> unicodeToCalculatorCode(QChar ch)
{
    const auto found = reverseTable().constFind(ch.unicode());
    if (found == reverseTable().constEnd())
        return std::nullopt;
    return found.value();
}

QString calculatorBytesToText(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto code = quint8(bytes.at(i));
        if (code == 13 && i + 1 < bytes.size() && bytes.at(i + 1) == '\n') {
            text += QLatin1Char('\n');
            ++i;
        } else {
            text += calculatorCodeToUnicode(code);
        }
    }
    return text;
}

QByteArray textToCalculatorBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (startsSurrogatePair(text, i)) {
            bytes += '?';
            ++i;
            continue;
        }
        const std::optional<quint8> code = unicodeToCalculatorCode(text.at(i));
        if (code == '\n')
            bytes += "\r\n"; // '\n', U+2028 and U+2029 alike
        else
            bytes += code ? char(*code) : '?';
    }
    return bytes;
}

QString calculatorBytesToClipboardText(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto code = quint8(bytes.at(i));
        if (code == 0)
            break;
        if (code == 13 && i + 1 < bytes.size() && bytes.at(i + 1) == '\n') {
            text += QLatin1Char('\n');
            ++i;
        } else if (isBoxedControlCode(code)) {
            text += QChar(code);
        } else if (code == XMacronCode) {
            text += QLatin1Char('x');
            text += QChar(CombiningMacron);
        } else if (code == SoftHyphenCode) {
            text += QChar(SoftHyphen);
        } else {
            text += calculatorCodeToUnicode(code);
        }
    }
    return text;
}

QString toCalculatorText(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('x') && i + 1 < text.size() && text.at(i + 1) == QChar(CombiningMacron)) {
            result += calculatorCodeToUnicode(XMacronCode);
            ++i;
            continue;
        }
        if (ch == QLatin1Char('\r')) {
            // CR LF and a lone CR are one line break in the editor.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            result += QLatin1Char('\n');
            continue;
        }
        if (startsSurrogatePair(text, i)) {
            result += QLatin1Char('?');
            ++i;
            continue;
        }
        const std::optional<quint8> code = ch.unicode() == 0 ? 0 : unicodeToCalculatorCode(ch);
        if (code == 0)
            break; // code 0 ends a text, as it ends a clipboard text and a file
        result += code ? calculatorCodeToUnicode(*code) : QLatin1Char('?');
    }
    return result;
}
