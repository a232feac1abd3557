// SPDX-License-Identifier: MIT
#ifndef TARVIK_DELIMITERS_H
#define TARVIK_DELIMITERS_H

#include <QChar>
#include <QString>

// The nesting of an RPL program's delimiters: « », { }, [ ], ( ), and the
// quotes " " and ' '. Text between " " is a string and text from @ to the
// next @ or the end of its line a comment; neither holds delimiters. A
// quoted name or expression ' ' ends on its own line and closes no bracket
// opened before it; in it " and @ are plain characters.
//
// Positions are indexes into the display text of the editor, one character
// per calculator byte and '\n' for a line break.

// The first delimiter that has no partner; nothing when all are matched.
struct DelimiterFault
{
    qsizetype position = -1;
    QChar delimiter;
    int line = 0;   // from 1
    int column = 0; // from 1

    bool isOk() const { return position < 0; }
};

// When an opening delimiter is closed by a different kind, the opening one
// is the fault (a missing ») unless no opening delimiter of the closing
// kind is open, in which case the closing one is (a stray »). Of the
// delimiters left open at the end, the outermost is the fault.
DelimiterFault checkDelimiters(const QString &text);

// The position of the partner of the delimiter at position, or -1 when the
// character there is no delimiter (or lies in a string or a comment) or
// has no partner.
qsizetype matchingDelimiter(const QString &text, qsizetype position);

// Whether a character is one of the delimiters above.
bool isDelimiter(QChar ch);

#endif
