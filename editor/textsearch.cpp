// SPDX-License-Identifier: MIT
#include "textsearch.h"

#include "delimiters.h"

namespace {

// A character that separates RPL words.
bool isWordBreak(QChar ch)
{
    return ch.isSpace() || isDelimiter(ch) || ch == QChar::ParagraphSeparator;
}

bool standsAlone(const QString &text, qsizetype start, qsizetype length)
{
    const qsizetype end = start + length;
    return (start == 0 || isWordBreak(text.at(start - 1)))
        && (end >= text.size() || isWordBreak(text.at(end)));
}

qsizetype nextMatch(const QString &text, const QString &needle, qsizetype from, qsizetype before,
                    const SearchOptions &options)
{
    const Qt::CaseSensitivity sensitivity = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype at = text.indexOf(needle, from, sensitivity); at >= 0 && at < before;
         at = text.indexOf(needle, at + 1, sensitivity)) {
        if (!options.wholeWord || standsAlone(text, at, needle.size()))
            return at;
    }
    return -1;
}

} // namespace

TextMatch findText(const QString &text, const QString &needle, qsizetype from,
                   const SearchOptions &options)
{
    TextMatch match;
    if (needle.isEmpty())
        return match;
    from = qBound<qsizetype>(0, from, text.size());
    match.length = needle.size();
    match.start = nextMatch(text, needle, from, text.size(), options);
    if (match.start < 0) {
        match.start = nextMatch(text, needle, 0, from, options);
        match.wrapped = match.start >= 0;
    }
    return match;
}

bool matchesAt(const QString &text, const QString &needle, qsizetype position,
               const SearchOptions &options)
{
    if (needle.isEmpty() || position < 0 || position + needle.size() > text.size())
        return false;
    const Qt::CaseSensitivity sensitivity = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (QStringView(text).mid(position, needle.size()).compare(needle, sensitivity) != 0)
        return false;
    return !options.wholeWord || standsAlone(text, position, needle.size());
}

QList<qsizetype> findAll(const QString &text, const QString &needle, const SearchOptions &options)
{
    QList<qsizetype> starts;
    if (needle.isEmpty())
        return starts;
    for (qsizetype at = nextMatch(text, needle, 0, text.size(), options); at >= 0;
         at = nextMatch(text, needle, at + needle.size(), text.size(), options))
        starts.append(at);
    return starts;
}
