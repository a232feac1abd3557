// SPDX-License-Identifier: MIT
#ifndef TARVIK_RPLHIGHLIGHTER_H
#define TARVIK_RPLHIGHLIGHTER_H

#include "rpltokens.h"

#include <QObject>
#include <QPointer>
#include <QTextCharFormat>

class QTextBlock;
class QTextDocument;

// Colours an editor's RPL text as rplSpans() finds it, line by line; only
// the look changes, never the text, its undo steps or its change mark.
//
// QSyntaxHighlighter colours a line after the editor has laid it out, so
// that every key lays its line out twice, and it reports the new colours
// as a change that has the whole window painted again. This one colours a
// changed line before the editor lays it out, which it then does once, and
// keeps the shapes of its coloured pieces for painting. Lines after it are
// coloured again only while the change carries on (a quote that opens a
// string over the lines below).
class RplHighlighter : public QObject
{
    Q_OBJECT
public:
    // Colours the whole document at once.
    explicit RplHighlighter(QTextDocument *document);
    // Takes the colours off again.
    ~RplHighlighter() override;

private:
    void contentsChange(int from, int charsRemoved, int charsAdded);
    // Colours one line from the state the line before ends in; true when
    // the state at its own end changed.
    bool colourBlock(QTextBlock &block);

    QPointer<QTextDocument> m_document;
    QTextCharFormat m_formats[6];
    QList<RplSpan> m_spans;
};

#endif
