// SPDX-License-Identifier: MIT
#include "rplhighlighter.h"

#include "calctextedit.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// Calm colours that stay readable on white, one for each kind in order.
const QColor KindColours[] = {
    QColor(0, 115, 0),     // strings: green
    QColor(120, 120, 120), // comments: grey
    QColor(0, 110, 150),   // numbers: teal
    QColor(140, 40, 140),  // quoted names: plum
    QColor(0, 0, 190),     // delimiters: blue
    QColor(160, 80, 0),    // commands: brown
};

RplLineState stateBefore(const QTextBlock &block)
{
    const QTextBlock previous = block.previous();
    return previous.isValid() && previous.userState() == int(RplLineState::InString)
        ? RplLineState::InString
        : RplLineState::Normal;
}

bool sameRanges(const QList<QTextLayout::FormatRange> &a, const QList<QTextLayout::FormatRange> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).start != b.at(i).start || a.at(i).length != b.at(i).length
            || a.at(i).format != b.at(i).format)
            return false;
    }
    return true;
}

} // namespace

RplHighlighter::RplHighlighter(QTextDocument *document) : QObject(document), m_document(document)
{
    for (int kind = 0; kind < 6; ++kind)
        m_formats[kind].setForeground(KindColours[kind]);
    connect(document, &QTextDocument::contentsChange, this, &RplHighlighter::contentsChange);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        colourBlock(block);
    document->markContentsDirty(0, document->characterCount());
}

RplHighlighter::~RplHighlighter()
{
    if (!m_document)
        return;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        block.layout()->clearFormats();
        block.setUserState(-1);
    }
    m_document->markContentsDirty(0, m_document->characterCount());
}

bool RplHighlighter::colourBlock(QTextBlock &block)
{
    const RplLineState end = rplSpans(block.text(), stateBefore(block), m_spans);
    // Each change of colour costs a piece of the line to shape and paint.
    // White space shows no colour: two spans of one kind with only white
    // space between them make one range (DUP DROP, a list of numbers).
    const QString text = block.text();
    QList<QTextLayout::FormatRange> ranges;
    ranges.reserve(m_spans.size());
    RplKind lastKind = RplKind::String;
    for (const RplSpan &span : std::as_const(m_spans)) {
        if (!ranges.isEmpty() && lastKind == span.kind) {
            QTextLayout::FormatRange &previous = ranges.last();
            const int gapStart = previous.start + previous.length;
            bool onlySpace = true;
            for (int i = gapStart; i < span.start && onlySpace; ++i)
                onlySpace = text.at(i).isSpace();
            if (onlySpace) {
                previous.length = span.start + span.length - previous.start;
                continue;
            }
        }
        // The white space before a span takes the span's colour, so that it
        // is not a piece of its own: a line of tokens of different kinds
        // then has one piece less for each gap between them.
        const int gapStart = ranges.isEmpty() ? 0 : ranges.last().start + ranges.last().length;
        int start = span.start;
        while (start > gapStart && text.at(start - 1).isSpace())
            --start;
        ranges.append({start, span.start + span.length - start, m_formats[int(span.kind)]});
        lastKind = span.kind;
    }
    QTextLayout *layout = block.layout();
    // A coloured line is shaped in pieces, one for each colour; keeping the
    // shapes saves shaping them all again at every paint.
    layout->setCacheEnabled(true);
    // Setting formats throws the layout's lines away: only when they differ.
    if (!sameRanges(layout->formats(), ranges)) {
        KeptLinePlace::keep(block);
        layout->setFormats(ranges);
    }
    const bool changed = block.userState() != int(end);
    block.setUserState(int(end));
    return changed;
}

void RplHighlighter::contentsChange(int from, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved);
    // Before the editor lays the change out, so that it lays the changed
    // lines out once, with their colours.
    QTextBlock block = m_document->findBlock(from);
    const QTextBlock last = m_document->findBlock(from + charsAdded);
    bool carriesOn = false;
    for (; block.isValid(); block = block.next()) {
        carriesOn = colourBlock(block);
        if (block == last)
            break;
    }
    if (!block.isValid() || !carriesOn)
        return;
    // The lines below whose colours the change changed go with it.
    const int start = block.next().position();
    int end = start;
    for (block = block.next(); block.isValid() && carriesOn; block = block.next()) {
        carriesOn = colourBlock(block);
        end = block.position() + block.length();
    }
    if (end > start)
        m_document->markContentsDirty(start, end - start);
}
