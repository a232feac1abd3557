// SPDX-License-Identifier: MIT
#include "calctextedit.h"

#include "calculatorcodes.h"

#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>

namespace {

// Bytes of a display text as a file: each line break becomes CR LF.
qsizetype fileBytesOf(const QString &text)
{
    qsizetype bytes = text.size();
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\n') || ch == QChar::ParagraphSeparator)
            ++bytes;
    }
    return bytes;
}

// The editor's layout of its lines. Once a line has had colours set on it,
// the document reports the next edit in that line as a change of the whole
// line, which Qt's plain text layout takes for one that reaches into the
// next line: it lays the line out and then has the whole window painted
// again, at every key. A change whose new text lies within one line, with
// no line added or taken away, can only have changed that line; it is
// passed on as such, and only that line is painted again.
class LineLayout : public QPlainTextDocumentLayout
{
public:
    explicit LineLayout(QTextDocument *document)
        : QPlainTextDocumentLayout(document), m_blockCount(document->blockCount())
    {
    }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override
    {
        const QTextDocument *text = document();
        const bool sameLines = text->blockCount() == m_blockCount;
        m_blockCount = text->blockCount();
        if (sameLines && charsRemoved > 0 && charsAdded > 0
            && text->findBlock(from) == text->findBlock(from + charsAdded - 1))
            charsRemoved = 0;
        m_changedBlock = text->findBlock(from).blockNumber();
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        m_changedBlock = -1;
    }

    QRectF blockBoundingRect(const QTextBlock &block) const override
    {
        // The old height of the changed line, asked for before it is laid
        // out anew: when its lines were thrown away during the change, the
        // place they took was kept, and laying it out only to measure it
        // would double the work of each key.
        QRectF place;
        if (block.blockNumber() == m_changedBlock && block.layout()->lineCount() == 0
            && KeptLinePlace::kept(block, place))
            return place;
        return QPlainTextDocumentLayout::blockBoundingRect(block);
    }

private:
    int m_blockCount;
    int m_changedBlock = -1;
};

} // namespace

void KeptLinePlace::keep(QTextBlock &block)
{
    QTextLayout *layout = block.layout();
    const QTextDocument *text = block.document();
    if (layout->lineCount() == 0 || !text->documentLayout())
        return;
    auto *kept = dynamic_cast<KeptLinePlace *>(block.userData());
    if (!kept) {
        kept = new KeptLinePlace;
        block.setUserData(kept);
    }
    kept->m_place = text->documentLayout()->blockBoundingRect(block);
    kept->m_revision = text->revision();
}

bool KeptLinePlace::kept(const QTextBlock &block, QRectF &place)
{
    const auto *kept = dynamic_cast<const KeptLinePlace *>(block.userData());
    if (!kept || kept->m_revision != block.document()->revision())
        return false;
    place = kept->m_place;
    return true;
}

CalcTextEdit::CalcTextEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    auto *text = new QTextDocument(this);
    text->setDocumentLayout(new LineLayout(text));
    setDocument(text);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

QByteArray CalcTextEdit::calculatorBytes() const
{
    // toPlainText() would turn the no-break space (code 160) into a space.
    return textToCalculatorBytes(document()->toRawText());
}

void CalcTextEdit::setCalculatorBytes(const QByteArray &bytes)
{
    setPlainText(calculatorBytesToText(bytes));
}

qsizetype CalcTextEdit::textBytes() const
{
    // Every block but the last ends in a line break, one character in the
    // document and two bytes in the file.
    const QTextDocument *text = document();
    return text->characterCount() - 1 + text->blockCount() - 1;
}

bool CalcTextEdit::admitsGrowth(qsizetype bytes)
{
    if (bytes <= 0 || textBytes() + bytes <= MaxTextBytes)
        return true;
    emit growthRefused();
    return false;
}

bool CalcTextEdit::admits(const QString &text)
{
    const qsizetype selected = fileBytesOf(textCursor().selection().toRawText());
    if (textBytes() - selected + fileBytesOf(text) <= MaxTextBytes)
        return true;
    emit growthRefused();
    return false;
}

void CalcTextEdit::replaceCalculatorBytes(const QByteArray &bytes)
{
    const QString text = calculatorBytesToText(bytes);
    // A text that shrinks is always taken, even one that a file's lone line
    // feeds (each a CR LF here) had already pushed past the limit.
    const qsizetype newBytes = fileBytesOf(text);
    if (newBytes > MaxTextBytes && newBytes > textBytes()) {
        emit growthRefused();
        return;
    }
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    // The caret goes to the top, where the translation's header is or was.
    cursor.movePosition(QTextCursor::Start);
    setTextCursor(cursor);
}

void CalcTextEdit::insertFromMimeData(const QMimeData *source)
{
    // insertPlainText() does not heed read-only: without this check the
    // auto-repeated key-downs of a held shortcut key would each paste again.
    if (isReadOnly() || !source || !source->hasText())
        return;
    QString incoming = source->text();
    // The text ends at code 0. What is left makes at least one byte of
    // every two characters: a text longer than twice the room cannot fit,
    // and is refused before it is converted (a paste of megabytes).
    for (const QChar end : {QChar(0), calculatorCodeToUnicode(0)}) {
        if (const qsizetype at = incoming.indexOf(end); at >= 0)
            incoming.truncate(at);
    }
    const qsizetype room = MaxTextBytes - textBytes() + fileBytesOf(textCursor().selection().toRawText());
    if (incoming.size() > 2 * room) {
        emit growthRefused();
        return;
    }
    const QString text = toCalculatorText(incoming);
    if (admits(text))
        insertPlainText(text);
}

bool CalcTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    if (source && source->hasUrls()) {
        const QList<QUrl> urls = source->urls();
        if (std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); }))
            return false;
    }
    return QPlainTextEdit::canInsertFromMimeData(source);
}

void CalcTextEdit::dropEvent(QDropEvent *event)
{
    // A move within this text takes the selection out first and so always fits.
    const bool withinThisText = event->source() == this || event->source() == viewport();
    const QMimeData *data = event->mimeData();
    if (!withinThisText && !isReadOnly() && data && data->hasText()
        && textBytes() + fileBytesOf(toCalculatorText(data->text())) > MaxTextBytes) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        emit growthRefused();
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

QMimeData *CalcTextEdit::createMimeDataFromSelection() const
{
    // Other programs get the usual characters, not the font's private ones.
    auto *data = new QMimeData;
    data->setText(
        calculatorBytesToClipboardText(textToCalculatorBytes(textCursor().selection().toRawText())));
    return data;
}

void CalcTextEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    // Whatever a key types but the control codes (tab, backspace, escape),
    // private-use characters included, as the base class would insert them.
    const bool printable = !typed.isEmpty() && typed.at(0).unicode() >= 0x20
        && typed.at(0).unicode() != 0x7F;
    // Enter with any modifier breaks the line, always as CR LF in the file.
    const bool lineBreak = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & Qt::AltModifier);
    if (!isReadOnly() && (lineBreak || (printable && !command))) {
        // Type what the calculator has; a key whose character it lacks types '?'.
        const QString calculator = lineBreak ? QStringLiteral("\n") : toCalculatorText(typed);
        if (!admits(calculator)) {
            event->accept();
            return;
        }
        if (lineBreak || calculator != typed) {
            insertPlainText(calculator);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CalcTextEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString committed = event->commitString();
    if (isReadOnly() || committed.isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    const QString calculator = toCalculatorText(committed);
    if (!admits(calculator)) {
        event->accept();
        return;
    }
    if (calculator == committed) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent replaced(event->preeditString(), event->attributes());
    replaced.setCommitString(calculator, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&replaced);
    event->accept();
}
