// SPDX-License-Identifier: MIT
#include "delimiters.h"

#include <QList>

#include <algorithm>
#include <functional>

namespace {

constexpr char16_t ProgramOpen = 0x00AB;  // «, calculator code 171
constexpr char16_t ProgramClose = 0x00BB; // », calculator code 187

// The closing partner of an opening bracket, or 0.
char16_t closerOf(char16_t ch)
{
    switch (ch) {
    case ProgramOpen:
        return ProgramClose;
    case u'{':
        return u'}';
    case u'[':
        return u']';
    case u'(':
        return u')';
    default:
        return 0;
    }
}

bool isCloser(char16_t ch)
{
    return ch == ProgramClose || ch == u'}' || ch == u']' || ch == u')';
}

struct Open
{
    qsizetype position;
    char16_t delimiter;
};

// What the scan meets: a pair (opening, closing), or a delimiter without a
// partner. A handler that returns true stops the scan.
struct ScanHandlers
{
    std::function<bool(qsizetype, qsizetype)> pair;
    std::function<bool(qsizetype)> unmatched;
};

// Walks the text once, pairing delimiters outside strings and comments.
// Reports every pair and every fault in the order they become certain.
void scanDelimiters(const QString &text, const ScanHandlers &handlers)
{
    QList<Open> open;
    const qsizetype size = text.size();
    // Reports the opening delimiters from index 'from' of the stack upwards,
    // outermost first, and drops them.
    const auto dropOpen = [&](qsizetype from) {
        for (qsizetype i = from; i < open.size(); ++i) {
            if (handlers.unmatched(open.at(i).position))
                return true;
        }
        open.resize(from);
        return false;
    };
    // Within a quoted name or expression " and @ are plain characters.
    const auto quoteOpen = [&open] {
        return std::any_of(open.cbegin(), open.cend(),
                           [](const Open &entry) { return entry.delimiter == u'\''; });
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t ch = text.at(i).unicode();
        if ((ch == u'"' || ch == u'@') && quoteOpen())
            continue;
        if (ch == u'"') {
            const qsizetype end = text.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0) {
                handlers.unmatched(i);
                return;
            }
            if (handlers.pair(i, end))
                return;
            i = end;
        } else if (ch == u'@') {
            // A comment ends at the next @ or at the end of the line.
            qsizetype end = i + 1;
            while (end < size && text.at(end) != QLatin1Char('@') && text.at(end) != QLatin1Char('\n'))
                ++end;
            i = end < size && text.at(end) == QLatin1Char('\n') ? end - 1 : end;
        } else if (ch == u'\'') {
            // A quote closes the quote open on top; one open below other
            // delimiters closes them as unmatched first.
            qsizetype quote = open.size() - 1;
            while (quote >= 0 && open.at(quote).delimiter != u'\'')
                --quote;
            if (quote < 0) {
                open.append({i, ch});
                continue;
            }
            if (dropOpen(quote + 1))
                return;
            if (handlers.pair(open.constLast().position, i))
                return;
            open.removeLast();
        } else if (ch == u'\n') {
            // A quoted name or expression does not go past its line.
            qsizetype quote = open.size() - 1;
            while (quote >= 0 && open.at(quote).delimiter != u'\'')
                --quote;
            if (quote >= 0 && dropOpen(quote))
                return;
        } else if (closerOf(ch) != 0) {
            open.append({i, ch});
        } else if (isCloser(ch)) {
            // A quoted name closes no bracket opened before it.
            qsizetype partner = open.size() - 1;
            while (partner >= 0 && closerOf(open.at(partner).delimiter) != ch
                   && open.at(partner).delimiter != u'\'')
                --partner;
            if (partner < 0 || open.at(partner).delimiter == u'\'') {
                if (handlers.unmatched(i))
                    return;
                continue;
            }
            if (dropOpen(partner + 1))
                return;
            if (handlers.pair(open.constLast().position, i))
                return;
            open.removeLast();
        }
    }
    dropOpen(0);
}

} // namespace

bool isDelimiter(QChar ch)
{
    const char16_t code = ch.unicode();
    return closerOf(code) != 0 || isCloser(code) || code == u'"' || code == u'\'';
}

DelimiterFault checkDelimiters(const QString &text)
{
    DelimiterFault fault;
    ScanHandlers handlers;
    handlers.pair = [](qsizetype, qsizetype) { return false; };
    handlers.unmatched = [&fault](qsizetype position) {
        fault.position = position;
        return true;
    };
    scanDelimiters(text, handlers);
    if (fault.isOk())
        return fault;
    fault.delimiter = text.at(fault.position);
    const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), fault.position) + 1;
    fault.line = int(text.left(fault.position).count(QLatin1Char('\n'))) + 1;
    fault.column = int(fault.position - lineStart) + 1;
    return fault;
}

qsizetype matchingDelimiter(const QString &text, qsizetype position)
{
    if (position < 0 || position >= text.size() || !isDelimiter(text.at(position)))
        return -1;
    qsizetype partner = -1;
    ScanHandlers handlers;
    handlers.pair = [&partner, position](qsizetype opening, qsizetype closing) {
        if (opening == position)
            partner = closing;
        else if (closing == position)
            partner = opening;
        return partner >= 0;
    };
    // A delimiter without a partner stops nothing: later pairs still count.
    handlers.unmatched = [position](qsizetype at) { return at == position; };
    scanDelimiters(text, handlers);
    return partner;
}
