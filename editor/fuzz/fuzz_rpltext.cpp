// SPDX-License-Identifier: MIT
// Any bytes as an RPL program in the editor: the partner of a delimiter has
// that delimiter as its own partner and closes it; a classifier of its own,
// one character at a time, says what lies in strings and comments, where
// nothing has a partner, and when the check finds no fault every delimiter
// outside them has one; a fault names a delimiter without one, at its line
// and column. The colouring's spans lie in order inside their line, and
// every match the search finds is a match.
#include "calculatorcodes.h"
#include "delimiters.h"
#include "rpltokens.h"
#include "textsearch.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Walking every position costs the square of the length.
constexpr qsizetype MaxPositions = 2048;

// Plain: a " or @ inside a quoted name, where it is an ordinary character.
enum class Where { Code, String, Comment, Plain };

// Where each character stands: a quote that opens or closes a string
// counts as code, as does the @ that opens or closes a comment. Quotes '
// open and close quoted names, which end with their line.
QList<Where> classify(const QString &text)
{
    QList<Where> where;
    Where state = Where::Code;
    bool inQuote = false; // a quoted name: " and @ are plain there
    for (const QChar ch : text) {
        switch (state) {
        case Where::Code:
        case Where::Plain:
            where.append(inQuote && (ch == u'"' || ch == u'@') ? Where::Plain : Where::Code);
            if (ch == u'\'')
                inQuote = !inQuote;
            else if (ch == u'\n')
                inQuote = false;
            else if (ch == u'"' && !inQuote)
                state = Where::String;
            else if (ch == u'@' && !inQuote)
                state = Where::Comment;
            break;
        case Where::String:
            where.append(ch == u'"' ? Where::Code : Where::String);
            if (ch == u'"')
                state = Where::Code;
            break;
        case Where::Comment:
            where.append(ch == u'@' || ch == u'\n' ? Where::Code : Where::Comment);
            if (ch == u'@' || ch == u'\n')
                state = Where::Code;
            break;
        }
    }
    return where;
}

bool isPair(QChar open, QChar close)
{
    const char16_t a = open.unicode();
    const char16_t b = close.unicode();
    return (a == 0x00AB && b == 0x00BB) || (a == u'{' && b == u'}') || (a == u'[' && b == u']')
        || (a == u'(' && b == u')') || (a == u'"' && b == u'"') || (a == u'\'' && b == u'\'');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = calculatorBytesToText(
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(qMin<size_t>(size, MaxPositions))));
    const QList<Where> where = classify(text);
    check(where.size() == text.size());

    const DelimiterFault fault = checkDelimiters(text);
    bool everyOneMatched = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype partner = matchingDelimiter(text, i);
        if (where.at(i) != Where::Code || !isDelimiter(text.at(i))) {
            check(partner == -1);
            continue;
        }
        if (partner < 0) {
            everyOneMatched = false;
            continue;
        }
        check(partner < text.size());
        check(matchingDelimiter(text, partner) == i);
        const qsizetype open = qMin(i, partner);
        const qsizetype close = qMax(i, partner);
        check(isPair(text.at(open), text.at(close)));
        if (text.at(open) == u'\'')
            check(!text.mid(open, close - open).contains(u'\n'));
    }
    check(fault.isOk() == everyOneMatched);
    if (!fault.isOk()) {
        check(fault.position >= 0 && fault.position < text.size());
        check(where.at(fault.position) == Where::Code && isDelimiter(text.at(fault.position)));
        check(matchingDelimiter(text, fault.position) == -1);
        check(fault.delimiter == text.at(fault.position));
        const QString before = text.left(fault.position);
        check(fault.line == before.count(u'\n') + 1);
        check(fault.column == fault.position - (before.lastIndexOf(u'\n') + 1) + 1);
    }

    RplLineState state = RplLineState::Normal;
    QList<RplSpan> spans;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        state = rplSpans(line, state, spans);
        int end = 0;
        for (const RplSpan &span : std::as_const(spans)) {
            check(span.length > 0 && span.start >= end && span.start + span.length <= line.size());
            end = span.start + span.length;
        }
    }

    const QString needle = text.left(3);
    for (const bool matchCase : {false, true}) {
        for (const bool wholeWord : {false, true}) {
            SearchOptions options;
            options.matchCase = matchCase;
            options.wholeWord = wholeWord;
            const QList<qsizetype> starts = findAll(text, needle, options);
            qsizetype after = 0;
            for (const qsizetype start : starts) {
                check(start >= after && matchesAt(text, needle, start, options));
                after = start + needle.size();
            }
            const TextMatch first = findText(text, needle, 0, options);
            check(first.found() == !starts.isEmpty());
            if (first.found())
                check(first.start == starts.first() && !first.wrapped);
        }
    }
    return 0;
}
