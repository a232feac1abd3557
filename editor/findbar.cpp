// SPDX-License-Identifier: MIT
#include "findbar.h"

#include "calcfont.h"
#include "calctextedit.h"
#include "calculatorcodes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int BoxFontPixels = 12;

QWidget *makeRow(QWidget *parent, QHBoxLayout *&layout)
{
    auto *row = new QWidget(parent);
    layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(4);
    return row;
}

QPushButton *makeButton(const QString &caption, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// The editor's text as the search sees it: one character per calculator
// byte, '\n' between lines (the document keeps U+2029 there).
QString searchText(const CalcTextEdit *editor)
{
    QString text = editor->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

CalcLineEdit::CalcLineEdit(QWidget *parent) : QLineEdit(parent)
{
    setFont(calculatorFont(BoxFontPixels));
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString calculator = toCalculatorText(text);
        if (calculator == text)
            return;
        const int caret = cursorPosition() - int(text.size() - calculator.size());
        setText(calculator);
        setCursorPosition(qMax(0, caret));
    });
}

FindBar::FindBar(CalcTextEdit *editor, std::function<void(const QString &)> status, QWidget *parent)
    : QWidget(parent), m_editor(editor), m_status(std::move(status))
{
    setObjectName(QStringLiteral("FindBar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QHBoxLayout *row = nullptr;
    m_findRow = makeRow(this, row);
    row->addWidget(new QLabel(QStringLiteral("Find:"), m_findRow));
    FindText = new CalcLineEdit(m_findRow);
    FindText->setObjectName(QStringLiteral("FindText"));
    row->addWidget(FindText, 1);
    MatchCase = new QCheckBox(QStringLiteral("Match &case"), m_findRow);
    MatchCase->setObjectName(QStringLiteral("MatchCase"));
    row->addWidget(MatchCase);
    WholeWord = new QCheckBox(QStringLiteral("Whole wor&d"), m_findRow);
    WholeWord->setObjectName(QStringLiteral("WholeWord"));
    row->addWidget(WholeWord);
    QPushButton *next = makeButton(QStringLiteral("&Next"), "FindNextButton", m_findRow);
    row->addWidget(next);
    auto *closeButton = new QToolButton(m_findRow);
    closeButton->setObjectName(QStringLiteral("CloseFindBar"));
    closeButton->setText(QStringLiteral("×"));
    closeButton->setToolTip(QStringLiteral("Close (Esc)"));
    row->addWidget(closeButton);
    layout->addWidget(m_findRow);

    m_replaceRow = makeRow(this, row);
    row->addWidget(new QLabel(QStringLiteral("Replace with:"), m_replaceRow));
    ReplaceText = new CalcLineEdit(m_replaceRow);
    ReplaceText->setObjectName(QStringLiteral("ReplaceText"));
    row->addWidget(ReplaceText, 1);
    QPushButton *replace = makeButton(QStringLiteral("Rep&lace"), "ReplaceButton", m_replaceRow);
    row->addWidget(replace);
    QPushButton *replaceAll = makeButton(QStringLiteral("Replace &All"), "ReplaceAllButton",
                                         m_replaceRow);
    row->addWidget(replaceAll);
    layout->addWidget(m_replaceRow);

    m_lineRow = makeRow(this, row);
    row->addWidget(new QLabel(QStringLiteral("Go to line:"), m_lineRow));
    LineNumber = new QLineEdit(m_lineRow);
    LineNumber->setObjectName(QStringLiteral("LineNumber"));
    LineNumber->setValidator(new QIntValidator(1, 99999, LineNumber));
    row->addWidget(LineNumber, 1);
    QPushButton *go = makeButton(QStringLiteral("&Go"), "GoButton", m_lineRow);
    row->addWidget(go);
    layout->addWidget(m_lineRow);

    connect(next, &QPushButton::clicked, this, &FindBar::FindNextClick);
    connect(closeButton, &QToolButton::clicked, this, &FindBar::close);
    connect(replace, &QPushButton::clicked, this, &FindBar::ReplaceClick);
    connect(replaceAll, &QPushButton::clicked, this, &FindBar::ReplaceAllClick);
    connect(go, &QPushButton::clicked, this, &FindBar::goClick);
    for (QWidget *box : std::initializer_list<QWidget *>{FindText, ReplaceText, LineNumber})
        box->installEventFilter(this);
    // Tab goes from the text to look for to its replacement first.
    setTabOrder(FindText, ReplaceText);
    setTabOrder(ReplaceText, MatchCase);
    setTabOrder(MatchCase, WholeWord);
    setTabOrder(WholeWord, next);
    setTabOrder(next, replace);
    setTabOrder(replace, replaceAll);
    setVisible(false);
}

SearchOptions FindBar::options() const
{
    SearchOptions options;
    options.matchCase = MatchCase->isChecked();
    options.wholeWord = WholeWord->isChecked();
    return options;
}

void FindBar::open(Mode mode)
{
    m_findRow->setVisible(mode != Mode::GoToLine);
    m_replaceRow->setVisible(mode == Mode::Replace);
    m_lineRow->setVisible(mode == Mode::GoToLine);
    setVisible(true);
    if (mode == Mode::GoToLine) {
        LineNumber->setText(QString::number(m_editor->textCursor().blockNumber() + 1));
        LineNumber->selectAll();
        LineNumber->setFocus();
        return;
    }
    const QString selected = m_editor->textCursor().selectedText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        FindText->setText(selected);
    FindText->selectAll();
    FindText->setFocus();
}

void FindBar::close()
{
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    setVisible(false);
    if (hadFocus)
        m_editor->setFocus();
    emit closed();
}

bool FindBar::FindNextClick()
{
    const QString needle = FindText->text();
    if (needle.isEmpty()) {
        open(m_replaceRow->isVisible() ? Mode::Replace : Mode::Find);
        return false;
    }
    const TextMatch match = findText(searchText(m_editor), needle, m_editor->textCursor().position(),
                                     options());
    if (!match.found()) {
        m_status(QStringLiteral("\"%1\" was not found").arg(needle));
        return false;
    }
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(match.start);
    cursor.setPosition(match.start + match.length, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
    m_status(match.wrapped ? QStringLiteral("Passed the end of the text; found again from the start")
                           : QString());
    return true;
}

void FindBar::ReplaceClick()
{
    if (m_editor->isReadOnly())
        return;
    QTextCursor cursor = m_editor->textCursor();
    const QString needle = FindText->text();
    if (cursor.hasSelection() && cursor.selectionEnd() - cursor.selectionStart() == needle.size()
        && matchesAt(searchText(m_editor), needle, cursor.selectionStart(), options())
        && m_editor->admitsGrowth(ReplaceText->text().size() - needle.size()))
        m_editor->insertPlainText(ReplaceText->text());
    FindNextClick();
}

int FindBar::ReplaceAllClick()
{
    const QString needle = FindText->text();
    if (m_editor->isReadOnly() || needle.isEmpty())
        return 0;
    const QList<qsizetype> starts = findAll(searchText(m_editor), needle, options());
    const QString replacement = ReplaceText->text();
    // Neither box holds a line break: one character is one byte.
    if (!m_editor->admitsGrowth(starts.size() * (replacement.size() - needle.size())))
        return 0;
    if (!starts.isEmpty()) {
        // From the end backwards, so that the earlier positions still hold.
        QTextCursor cursor(m_editor->document());
        cursor.beginEditBlock();
        for (auto at = starts.crbegin(); at != starts.crend(); ++at) {
            cursor.setPosition(*at);
            cursor.setPosition(*at + needle.size(), QTextCursor::KeepAnchor);
            cursor.insertText(replacement);
        }
        cursor.endEditBlock();
    }
    m_status(starts.size() == 1 ? QStringLiteral("Replaced 1 match")
                                : QStringLiteral("Replaced %1 matches").arg(starts.size()));
    return int(starts.size());
}

bool FindBar::goToLine(int line)
{
    const QTextBlock block = m_editor->document()->findBlockByNumber(line - 1);
    if (line < 1 || !block.isValid()) {
        m_status(QStringLiteral("The text has no line %1; it has %2")
                     .arg(line)
                     .arg(m_editor->document()->blockCount()));
        return false;
    }
    QTextCursor cursor(block);
    m_editor->setTextCursor(cursor);
    m_editor->centerCursor();
    return true;
}

void FindBar::goClick()
{
    if (goToLine(LineNumber->text().toInt()))
        close();
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            close();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (watched == LineNumber)
                goClick();
            else if (watched == ReplaceText)
                ReplaceClick();
            else
                FindNextClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
