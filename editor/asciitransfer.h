// SPDX-License-Identifier: MIT
#ifndef TARVIK_ASCIITRANSFER_H
#define TARVIK_ASCIITRANSFER_H

#include "status.h"

#include <QByteArray>

#include <optional>

// The calculator's ASCII transfer form: the text as the calculator writes it
// to a computer in its "ASCII" I/O mode, a header line such as
// "%%HP: T(3)A(R)F(.);" followed by the text in which characters outside
// plain ASCII are written with backslash digraphs ("\<<" for the program
// bracket, "\->" for the arrow) or as "\ddd" with their decimal code.

// The calculator's translation mode (its TRANSIO setting, the T(n) field of
// the header): which codes it writes and reads as digraphs.
enum class TranslationMode {
    None = 0,          // nothing translated
    LineFeeds = 1,     // line ends only: LF on the calculator, CR LF outside
    Codes128To159 = 2, // line ends and codes 128-159
    Codes128To255 = 3, // line ends and every code from 128 to 255
};

// The digraph of a calculator code, without its backslash ("<<" for 171);
// nothing for a code that has none (it is then written as "\ddd").
std::optional<QByteArray> digraphOf(quint8 code);

// The header line of a text in ASCII transfer form, as it stood: the
// calculator reads the text with its angle mode (A: D degrees, R radians,
// G grads) and its fraction mark (F: "." or ","), so a text goes back with
// the header it came with.
struct AsciiHeader
{
    QByteArray fields = QByteArrayLiteral("%%HP: T(3)A(R)F(.);"); // "%%HP:" up to ';'
    QByteArray blanks;                                            // spaces and tabs after the ';'
    bool lineBreak = true;                                        // the header has a line of its own
    TranslationMode mode = TranslationMode::Codes128To255;
    // The calculator writes every backslash as "\\"; some other programs
    // write one alone wherever it starts no escape, and a text of theirs
    // goes back the same way.
    bool singleBackslashes = false;
};

struct AsciiTranslation
{
    QByteArray text; // calculator bytes, CR LF line ends
    Status status = Status::ok();
    std::optional<AsciiHeader> header; // the text's own header, when it had one
};

inline constexpr char Utf8ByteOrderMark[] = "\xEF\xBB\xBF";

// Whether the bytes start with a "%%HP:" header, after a UTF-8 byte-order
// mark if there is one.
bool startsWithAsciiHeader(const QByteArray &bytes);

// Text in ASCII transfer form (CR LF line ends) to calculator codes. A
// leading "%%HP: ...;" header line, after an optional UTF-8 byte-order mark,
// is removed and its T(n) field chooses the mode (no header: mode 3). In
// modes 2 and 3, "\\" becomes one backslash, a digraph of a code that the
// mode translates becomes that code, and "\ddd" becomes the code ddd, 0 to
// 255 in mode 3 and 0 to 159 in mode 2, as the calculator reads them:
// "\010" is a line break. Everything else stays as it is. Fails, leaving the
// text to the caller unchanged, on a header whose translation mode is not
// 0 to 3 or that is not closed by ';', on "\000", which would end the text,
// and on "\013", a carriage return that a line of the editor cannot hold.
AsciiTranslation translateFromAscii(const QByteArray &ascii);

// Calculator codes to ASCII transfer form under the given header, CR LF
// line ends: the header, then the text in the header's mode. In modes 2 and
// 3 every backslash is written as "\\" (with singleBackslashes, only one that
// would start an escape) and every code the mode translates as its digraph,
// or as "\ddd" where it has none; modes 0 and 1 leave the text as it is.
// translateFromAscii gives the text back.
QByteArray translateToAscii(const QByteArray &text, const AsciiHeader &header = AsciiHeader());

#endif
