// SPDX-License-Identifier: MIT
#ifndef TARVIK_TEXTSEARCH_H
#define TARVIK_TEXTSEARCH_H

#include <QList>
#include <QString>

// Finding a text in an editor's text, forwards with wrap-around. Positions
// are indexes into the display text, one character per calculator byte.

struct SearchOptions
{
    bool matchCase = false;
    // Only where the match stands alone as an RPL word: it touches no word
    // character, that is nothing but white space, a delimiter or the ends
    // of the text (in '→LIST', →LIST is a whole word).
    bool wholeWord = false;
};

struct TextMatch
{
    qsizetype start = -1;
    qsizetype length = 0;
    // The search passed the end of the text and went on from its start.
    bool wrapped = false;

    bool found() const { return start >= 0; }
};

// The first match at or after position from, else the first from the
// start of the text (wrapped). Nothing for an empty needle.
TextMatch findText(const QString &text, const QString &needle, qsizetype from,
                   const SearchOptions &options);

// Whether the needle matches the text at exactly this position.
bool matchesAt(const QString &text, const QString &needle, qsizetype position,
               const SearchOptions &options);

// The starts of every match, left to right, none overlapping another.
QList<qsizetype> findAll(const QString &text, const QString &needle, const SearchOptions &options);

#endif
