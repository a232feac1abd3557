// SPDX-License-Identifier: MIT
#include "asciitransfer.h"

#include "editortexts.h"

#include <QString>

#include <array>
#include <utility>

namespace {

// The calculator's own digraphs, as listed in the table "ASCII Character
// Translations" of the HP 48G Series User's Guide (chapter 27, "Transferring
// Data", page 27-16); the digraph list of the Debug4x documentation agrees.
// Every code from 128 to 159 has one; of 160 to 255 only these eight do, the
// others travel as "\ddd". Digraphs are case-sensitive: "\GS" is the capital
// sigma, "\Gs" the small one.
constexpr std::array<std::pair<quint8, const char *>, 40> Digraphs = {{
    {128, "<)"}, {129, "x-"}, {130, ".V"}, {131, "v/"}, {132, ".S"}, {133, "GS"}, {134, "|>"},
    {135, "pi"}, {136, ".d"}, {137, "<="}, {138, ">="}, {139, "=/"}, {140, "Ga"}, {141, "->"},
    {142, "<-"}, {143, "|v"}, {144, "|^"}, {145, "Gg"}, {146, "Gd"}, {147, "Ge"}, {148, "Gn"},
    {149, "Gh"}, {150, "Gl"}, {151, "Gr"}, {152, "Gs"}, {153, "Gt"}, {154, "Gw"}, {155, "GD"},
    {156, "PI"}, {157, "GW"}, {158, "[]"}, {159, "oo"}, {171, "<<"}, {176, "^o"}, {181, "Gm"},
    {187, ">>"}, {215, ".x"}, {216, "O/"}, {223, "Gb"}, {247, ":-"},
}};

constexpr char Backslash = '\\';
const QByteArray HeaderStart = QByteArrayLiteral("%%HP:");
const QByteArray ByteOrderMark = QByteArray(Utf8ByteOrderMark);
constexpr int Nul = 0;
constexpr int CarriageReturn = 13;
constexpr int LineFeed = 10;

// Whether the calculator writes and reads this code as a digraph in the
// given mode.
bool translates(TranslationMode mode, int code)
{
    switch (mode) {
    case TranslationMode::Codes128To255:
        return code >= 128 && code <= 255;
    case TranslationMode::Codes128To159:
        return code >= 128 && code <= 159;
    default:
        return false;
    }
}

// Whether the calculator reads "\ddd" with this code in the given mode:
// 0 to 255 in mode 3, 0 to 159 in mode 2, none in modes 0 and 1.
bool readsDecimal(TranslationMode mode, int code)
{
    switch (mode) {
    case TranslationMode::Codes128To255:
        return code >= 0 && code <= 255;
    case TranslationMode::Codes128To159:
        return code >= 0 && code <= 159;
    default:
        return false;
    }
}

std::optional<quint8> codeOfDigraph(char first, char second)
{
    for (const auto &[code, digraph] : Digraphs) {
        if (digraph[0] == first && digraph[1] == second)
            return code;
    }
    // Some programs write the empty set with a zero; the calculator's own
    // spelling is a capital O.
    if (first == '0' && second == '/')
        return 216;
    return std::nullopt;
}

// The value of three decimal digits from position, or -1 when they are not.
int threeDigits(const QByteArray &ascii, qsizetype position)
{
    if (position + 3 > ascii.size())
        return -1;
    int value = 0;
    for (qsizetype i = position; i < position + 3; ++i) {
        const char ch = ascii.at(i);
        if (ch < '0' || ch > '9')
            return -1;
        value = value * 10 + (ch - '0');
    }
    return value;
}

struct Header
{
    AsciiHeader header;
    bool present = false;
    qsizetype bodyStart = 0; // where the text after the header begins
    Status status = Status::ok();
};

qsizetype headerStart(const QByteArray &ascii)
{
    const qsizetype start = ascii.startsWith(ByteOrderMark) ? ByteOrderMark.size() : 0;
    return ascii.mid(start, HeaderStart.size()) == HeaderStart ? start : -1;
}

// The header is the first line when it starts with "%%HP:"; its fields
// (T for translation, A for the angle mode, F for the fraction mark) run up
// to ';'. Only T matters to text; the others are the calculator's business.
Header readHeader(const QByteArray &ascii)
{
    Header result;
    const qsizetype start = headerStart(ascii);
    if (start < 0)
        return result;
    qsizetype lineEnd = ascii.indexOf('\n', start);
    const qsizetype crEnd = ascii.indexOf('\r', start);
    if (lineEnd < 0 || (crEnd >= 0 && crEnd < lineEnd))
        lineEnd = crEnd;
    if (lineEnd < 0)
        lineEnd = ascii.size();
    const qsizetype end = ascii.indexOf(';', start);
    if (end < 0 || end > lineEnd) {
        result.status = Status::failure(EditorTexts::headerWithoutEnd());
        return result;
    }
    const QByteArray fields = ascii.mid(start + HeaderStart.size(), end - start - HeaderStart.size());
    const qsizetype t = fields.indexOf("T(");
    if (t >= 0) {
        const qsizetype close = fields.indexOf(')', t);
        const QByteArray value = close < 0 ? QByteArray() : fields.mid(t + 2, close - t - 2);
        if (value.size() != 1 || value.at(0) < '0' || value.at(0) > '3') {
            const QByteArray field = close < 0 ? fields.mid(t) : fields.mid(t, close - t + 1);
            result.status = Status::failure(
                EditorTexts::unknownTranslationMode(QString::fromLatin1(field)));
            return result;
        }
        result.header.mode = TranslationMode(value.at(0) - '0');
    }
    result.present = true;
    result.header.fields = ascii.mid(start, end + 1 - start);
    // The header goes with blanks after it and the one line break ending it.
    qsizetype body = end + 1;
    while (body < ascii.size() && (ascii.at(body) == ' ' || ascii.at(body) == '\t'))
        ++body;
    result.header.blanks = ascii.mid(end + 1, body - end - 1);
    result.header.lineBreak = true;
    if (ascii.mid(body, 2) == "\r\n")
        body += 2;
    else if (body < ascii.size() && (ascii.at(body) == '\n' || ascii.at(body) == '\r'))
        ++body;
    else
        result.header.lineBreak = false;
    result.bodyStart = body;
    return result;
}

// Whether a backslash written before the text from position on would be read
// as the start of an escape, in a mode that translates.
bool startsEscape(TranslationMode mode, const QByteArray &text, qsizetype position)
{
    if (position >= text.size())
        return false;
    const char next = text.at(position);
    // These are written with a backslash of their own.
    if (next == Backslash || translates(mode, quint8(next)))
        return true;
    if (position + 1 < text.size()) {
        const std::optional<quint8> code = codeOfDigraph(next, text.at(position + 1));
        if (code && translates(mode, *code))
            return true;
    }
    return readsDecimal(mode, threeDigits(text, position));
}

// Line 1 is the header's, when there is one.
int lineOf(const QByteArray &ascii, qsizetype position)
{
    return int(ascii.left(position).count('\n')) + 1;
}

} // namespace

std::optional<QByteArray> digraphOf(quint8 code)
{
    for (const auto &[digraphCode, digraph] : Digraphs) {
        if (digraphCode == code)
            return QByteArray(digraph);
    }
    return std::nullopt;
}

bool startsWithAsciiHeader(const QByteArray &bytes)
{
    return headerStart(bytes) >= 0;
}

AsciiTranslation translateFromAscii(const QByteArray &ascii)
{
    const Header header = readHeader(ascii);
    if (!header.status.isOk())
        return {ascii, header.status, std::nullopt};
    const TranslationMode mode = header.header.mode;
    const bool escapes = mode == TranslationMode::Codes128To159 || mode == TranslationMode::Codes128To255;

    QByteArray text;
    text.reserve(ascii.size() - header.bodyStart);
    bool doubledBackslash = false;
    bool loneBackslash = false;
    qsizetype i = header.bodyStart;
    while (i < ascii.size()) {
        const char ch = ascii.at(i);
        if (ch != Backslash || !escapes) {
            text += ch;
            ++i;
            continue;
        }
        const qsizetype left = ascii.size() - i - 1; // characters after the backslash
        if (left >= 1 && ascii.at(i + 1) == Backslash) {
            text += Backslash;
            doubledBackslash = true;
            i += 2;
            continue;
        }
        if (left >= 2) {
            const std::optional<quint8> code = codeOfDigraph(ascii.at(i + 1), ascii.at(i + 2));
            if (code && translates(mode, *code)) {
                text += char(*code);
                i += 3;
                continue;
            }
        }
        const int code = threeDigits(ascii, i + 1);
        if (readsDecimal(mode, code)) {
            if (code == Nul)
                return {ascii, Status::failure(EditorTexts::lineHoldsNul(lineOf(ascii, i))),
                        std::nullopt};
            if (code == CarriageReturn)
                return {ascii, Status::failure(EditorTexts::lineHoldsCarriageReturn(lineOf(ascii, i))),
                        std::nullopt};
            // The calculator's line end is LF alone; here lines end in CR LF.
            if (code == LineFeed)
                text += "\r\n";
            else
                text += char(code);
            i += 4;
            continue;
        }
        // Not an escape of this mode: the backslash stays, and so does what follows.
        text += ch;
        loneBackslash = true;
        ++i;
    }
    std::optional<AsciiHeader> own = header.present ? std::optional(header.header) : std::nullopt;
    if (own)
        own->singleBackslashes = loneBackslash && !doubledBackslash;
    return {text, Status::ok(), own};
}

QByteArray translateToAscii(const QByteArray &text, const AsciiHeader &header)
{
    QByteArray ascii = header.fields + header.blanks;
    // Blanks or a line break at the start of the text would be read as the
    // header's own: the header then takes a line of its own.
    const bool blankFirst = !text.isEmpty() && QByteArrayView(" \t\r\n").contains(text.at(0));
    if (header.lineBreak || blankFirst)
        ascii += "\r\n";
    const bool escapes = header.mode == TranslationMode::Codes128To159
        || header.mode == TranslationMode::Codes128To255;
    if (!escapes)
        return ascii + text;
    ascii.reserve(ascii.size() + text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char ch = text.at(i);
        const auto code = quint8(ch);
        if (ch == Backslash) {
            const bool alone = header.singleBackslashes && !startsEscape(header.mode, text, i + 1);
            ascii += alone ? "\\" : "\\\\";
        } else if (translates(header.mode, code)) {
            ascii += Backslash;
            const std::optional<QByteArray> digraph = digraphOf(code);
            ascii += digraph ? *digraph : QByteArray::number(code);
        } else {
            ascii += ch;
        }
    }
    return ascii;
}
