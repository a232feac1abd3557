// SPDX-License-Identifier: MIT
#ifndef TARVIK_RPLTOKENS_H
#define TARVIK_RPLTOKENS_H

#include <QList>
#include <QStringView>

// The parts of an RPL program that the editor shows in colour, found line by
// line in the display text (one character per calculator byte).
enum class RplKind {
    String,     // "…", which may go on over lines
    Comment,    // from @ to the next @ or the end of the line
    Number,     // 12, -1.5E-3, .5, #FFh
    QuotedName, // 'X', 'SIN(X)': a quoted name or expression, on one line
    Delimiter,  // « » { } [ ] ( )
    Command,    // a built-in command word of the calculator: DUP, →LIST
};

struct RplSpan
{
    int start = 0;
    int length = 0;
    RplKind kind = RplKind::String;

    friend bool operator==(const RplSpan &a, const RplSpan &b)
    {
        return a.start == b.start && a.length == b.length && a.kind == b.kind;
    }
};

// Where a line starts: outside any string, or inside one begun on an
// earlier line.
enum class RplLineState { Normal = 0, InString = 1 };

// The coloured spans of one line, left to right, given the state at its
// start; returns the state at its end. Words that are none of the kinds
// (local names, variables) get no span.
RplLineState rplSpans(QStringView line, RplLineState state, QList<RplSpan> &spans);

// Whether a word is one of the calculator's built-in commands. Commands are
// upper case on the calculator, and the match is exact.
bool isRplCommand(QStringView word);

#endif
