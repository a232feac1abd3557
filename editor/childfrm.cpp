// SPDX-License-Identifier: MIT
#include "childfrm.h"

#include "asciitransfer.h"
#include "calcfont.h"
#include "calctextedit.h"
#include "delimiters.h"
#include "document.h"
#include "findbar.h"
#include "rplhighlighter.h"
#include "paths.h"
#include "shortcutexpansion.h"
#include "userdialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

// When an Edit command can be chosen.
enum class EditEnabled { WithSelection, WithClipboardText, Always };

// Each row gives one action in the Edit menu and one in the popup, with run receiving the memo to
// work on. The enabled value is read again whenever either menu opens, so the table itself holds
// no state.
struct EditCommand
{
    // Null marks the separator row. addEditCommands and updateEditCommands both test this field
    // before they use the rest of the row.
    const char *menuName;
    const char *popupName;
    // Used for the popup only; the Edit menu's captions, with their access keys, are passed to
    // addEditCommands as a list.
    const char *popupCaption;
    const char *hint;
    void (*run)(QPlainTextEdit &memo);
    EditEnabled enabled;
};

// In menu order; a null entry is the separator.
const EditCommand EditCommands[] = {
    {"Cut1", "Cut2", "Cut", "Cut the selected text", [](QPlainTextEdit &memo) { memo.cut(); },
     EditEnabled::WithSelection},
    {"Copy1", "Copy2", "Copy", "Copy the selected text", [](QPlainTextEdit &memo) { memo.copy(); },
     EditEnabled::WithSelection},
    {"Paste1", "Paste2", "Paste", "Paste text from the clipboard",
     [](QPlainTextEdit &memo) { memo.paste(); }, EditEnabled::WithClipboardText},
    {"Delete1", "Delete2", "Delete", "Delete the selected text",
     [](QPlainTextEdit &memo) { memo.textCursor().removeSelectedText(); }, EditEnabled::WithSelection},
    {nullptr, nullptr, nullptr, nullptr, nullptr, EditEnabled::Always},
    {"SelectAll1", "Selectall2", "Select all", "Select all the text",
     [](QPlainTextEdit &memo) { memo.selectAll(); }, EditEnabled::Always},
};

// After a separator at the end of both menus: the calculator's ASCII
// transfer form, both ways, over the whole text.
struct TranslateCommand
{
    const char *menuName;
    const char *popupName;
    const char *caption;
    const char *hint;
    // A member of the form rather than a function on the memo, because translating also needs the
    // remembered header and the error box.
    void (TChildEditForm::*handler)();
};

const TranslateCommand TranslateCommands[] = {
    {"TranslateFromAscii1", "TranslateFromAscii2", "Translate &from ASCII",
     "Turn digraphs such as \\<< into calculator characters", &TChildEditForm::TranslateFromAscii1Click},
    {"TranslateToAscii1", "TranslateToAscii2", "Translate &to ASCII",
     "Write calculator characters as digraphs", &TChildEditForm::TranslateToAscii1Click},
};

// Undo and Redo on keys that no shortcut text can take, the ones Windows
// text controls know; Ctrl+Z is one of the user's shortcut keys.
const QKeySequence UndoKey(Qt::ALT | Qt::Key_Backspace);
const QKeySequence RedoKey(Qt::SHIFT | Qt::ALT | Qt::Key_Backspace);

// The partner of the delimiter at the caret, or of the one just before it.
const QColor PartnerColour(255, 230, 120);

// The clipboard can hand back a null pointer instead of data, which counts here as having no text.
bool clipboardHasText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace

// The order of construction matters: Memo1 must exist before the find bar and the menu actions
// that refer to it, and all four undo and redo actions must exist before updateUndoCommands first
// runs.
TChildEditForm::TChildEditForm(EditorHost &host, ShortCutExpansion &expansion, QWidget *parent)
    : QWidget(parent), m_host(host), m_expansion(expansion)
{
    setObjectName(QStringLiteral("ChildEditForm"));
    setWindowTitle(QStringLiteral("New File"));

    Memo1 = new CalcTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
    FindBar1 = new FindBar(
        Memo1, [this](const QString &text) { m_host.showStatus(text); }, this);
    layout->addWidget(FindBar1);
    // Focus given to the form lands in the text, so callers need not know about Memo1.
    setFocusProxy(Memo1);
    m_lastTextTarget = Memo1;
    // Memo1KeyDown and Memo1KeyUp: the shortcut keys see every key first,
    // also in the find bar's boxes, which take calculator text as well.
    Memo1->installEventFilter(this);
    FindBar1->FindText->installEventFilter(this);
    FindBar1->ReplaceText->installEventFilter(this);
    // Once the bar is closed its boxes are hidden, so the remembered target goes back to the text.
    connect(FindBar1, &FindBar::closed, this, [this] { m_lastTextTarget = Memo1; });
    connect(Memo1, &QPlainTextEdit::cursorPositionChanged, this, &TChildEditForm::highlightPartner);
    // The caret signal is not enough: deleting the character after the caret changes the text
    // while the caret stays where it is, and the marked pair may then be out of date.
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TChildEditForm::highlightPartner);

    // The Edit menu lives in the frame's menu bar while this window is active.
    ChildMenu = new QMenuBar(this);
    ChildMenu->setObjectName(QStringLiteral("ChildMenu"));
    ChildMenu->setVisible(false);
    Edit1 = ChildMenu->addMenu(QStringLiteral("&Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->menuAction()->setStatusTip(QStringLiteral("Editing functions"));
    Undo1 = Edit1->addAction(QStringLiteral("&Undo"));
    Undo1->setObjectName(QStringLiteral("Undo1"));
    Undo1->setStatusTip(QStringLiteral("Take back the last change"));
    Redo1 = Edit1->addAction(QStringLiteral("&Redo"));
    Redo1->setObjectName(QStringLiteral("Redo1"));
    Redo1->setStatusTip(QStringLiteral("Make the change taken back again"));
    // The keys belong to the text: they work wherever its window is, but
    // not in another window's text, nor in the find bar's boxes.
    Undo1->setShortcut(UndoKey);
    Redo1->setShortcut(RedoKey);
    for (QAction *action : {Undo1, Redo1}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        // With Qt::WidgetShortcut a key works only while a widget holding the action has the
        // focus. Being in the menu is not enough, so the memo must hold the action too.
        Memo1->addAction(action);
    }
    Edit1->addSeparator()->setObjectName(QStringLiteral("N0"));
    // Captions are matched to the table by position, one for each row that is not a separator. A
    // new row in EditCommands needs a caption here at the same place, or the later ones shift and
    // the last lookup runs past the list.
    addEditCommands(Edit1, {"&Cut", "C&opy", "&Paste", "&Delete", "&Select All"}, m_menuActions);
    connect(Edit1, &QMenu::aboutToShow, this, &TChildEditForm::Edit1Click);

    ChildPopupMenu = new QMenu(this);
    ChildPopupMenu->setObjectName(QStringLiteral("ChildPopupMenu"));
    // The popup shows the keys without owning them, so that no key has two
    // commands.
    m_undoPopup = ChildPopupMenu->addAction(QStringLiteral("Undo\t")
                                            + UndoKey.toString(QKeySequence::NativeText));
    m_undoPopup->setObjectName(QStringLiteral("Undo2"));
    m_undoPopup->setStatusTip(Undo1->statusTip());
    m_redoPopup = ChildPopupMenu->addAction(QStringLiteral("Redo\t")
                                            + RedoKey.toString(QKeySequence::NativeText));
    m_redoPopup->setObjectName(QStringLiteral("Redo2"));
    m_redoPopup->setStatusTip(Redo1->statusTip());
    ChildPopupMenu->addSeparator()->setObjectName(QStringLiteral("N0"));
    for (QAction *undo : {Undo1, m_undoPopup})
        connect(undo, &QAction::triggered, Memo1, &QPlainTextEdit::undo);
    for (QAction *redo : {Redo1, m_redoPopup})
        connect(redo, &QAction::triggered, Memo1, &QPlainTextEdit::redo);
    // The slot ignores the flag the signal carries and reads both states from the document, so one
    // slot serves both signals.
    connect(Memo1->document(), &QTextDocument::undoAvailable, this, &TChildEditForm::updateUndoCommands);
    connect(Memo1->document(), &QTextDocument::redoAvailable, this, &TChildEditForm::updateUndoCommands);
    // The signals report changes only, so the starting state has to be set once by hand.
    updateUndoCommands();
    // The empty caption list is what tells addEditCommands that it is filling the popup.
    addEditCommands(ChildPopupMenu, {}, m_popupActions);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        // The enabled states are brought up to date before the popup appears, since the selection
        // or clipboard may have changed since a menu was last opened.
        ChildPopupMenuPopup();
        ChildPopupMenu->popup(Memo1->mapToGlobal(position));
    });
}

// Appends to actions only the table's commands, without separators or translations.
// updateEditCommands walks the table and this list in step, so the order must stay the same, and
// each list may be filled only once.
void TChildEditForm::addEditCommands(QMenu *menu, const QStringList &captions, QList<QAction *> &actions)
{
    const bool isPopup = captions.isEmpty();
    qsizetype captionIndex = 0;
    for (const EditCommand &command : EditCommands) {
        if (!command.menuName) {
            menu->addSeparator()->setObjectName(isPopup ? QStringLiteral("N2") : QStringLiteral("N1"));
            continue;
        }
        // The caption index moves on only for real commands. Select All is row 5 of the table
        // counted from 0, after the separator in row 4, but takes caption 4.
        const QString caption = isPopup ? QString::fromLatin1(command.popupCaption)
                                        : captions.at(captionIndex++);
        QAction *action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(isPopup ? command.popupName : command.menuName));
        action->setStatusTip(QString::fromLatin1(command.hint));
        // The function pointer is copied into the lambda, and Memo1 as the context object ends the
        // connection when the memo is destroyed.
        connect(action, &QAction::triggered, Memo1, [this, run = command.run] { run(*Memo1); });
        actions.append(action);
    }

    menu->addSeparator()->setObjectName(isPopup ? QStringLiteral("N4") : QStringLiteral("N3"));
    // These actions are not put in the list, so updateEditCommands never touches them and they
    // stay enabled whatever the selection or clipboard holds.
    for (const TranslateCommand &command : TranslateCommands) {
        QAction *action = menu->addAction(QString::fromLatin1(command.caption));
        action->setObjectName(QString::fromLatin1(isPopup ? command.popupName : command.menuName));
        action->setStatusTip(QString::fromLatin1(command.hint));
        connect(action, &QAction::triggered, this, command.handler);
    }
}

bool TChildEditForm::isModified() const
{
    return Memo1->document()->isModified();
}

void TChildEditForm::setModified(bool modified)
{
    Memo1->document()->setModified(modified);
}

// On failure only errorText is set, and the window keeps its text, name, header and layout. On
// success note is set and errorText is left alone.
bool TChildEditForm::loadFile(const QString &fileName, AsciiFiles asciiFiles, QString *errorText,
                              QString *note)
{
    const OpenedDocument opened = openDocument(fileName, asciiFiles);
    if (!opened.read.status.isOk()) {
        *errorText = opened.read.status.errorText();
        return false;
    }
    *note = opened.note;
    // Text, header and layout are all set before boundTo, which builds the caption from the header
    // and layout and then clears the change mark that loading the text may have set.
    Memo1->setCalculatorBytes(opened.read.text);
    m_header = opened.header;
    m_asciiLayout = opened.layout;
    boundTo(fileName, opened.layout.has_value());
    return true;
}

// Ties the window to a file and to the form it is kept in. An ASCII layout already known is kept,
// a missing one becomes the default, and the plain form drops it. The header is left as it is in
// all three cases.
void TChildEditForm::boundTo(const QString &fileName, bool asciiForm)
{
    if (!asciiForm)
        m_asciiLayout.reset();
    else if (!m_asciiLayout)
        m_asciiLayout = AsciiFileLayout();
    FileName = fileName;
    m_fileIdentity = ::fileIdentity(fileName);
    updateCaption();
    setModified(false);
}

// The form depends on the argument alone, not on whether a layout is remembered, and nothing in
// the window changes. For the ASCII form, a missing header or layout is replaced by its default.
QByteArray TChildEditForm::fileBytes(bool asciiForm) const
{
    const QByteArray text = Memo1->calculatorBytes();
    if (!asciiForm)
        return text;
    return asciiFileBytes(text, m_header.value_or(AsciiHeader()),
                          m_asciiLayout.value_or(AsciiFileLayout()));
}

// The caption names the file and says which form Save writes, and which
// header Translate to ASCII writes back.
void TChildEditForm::updateCaption()
{
    QString caption = FileName.isEmpty() ? QStringLiteral("New File")
                                         : fileNameWithoutDirectory(FileName);
    const QString header = m_header ? QString::fromLatin1(m_header->fields) : QString();
    // The presence of a layout is what marks the ASCII form. Without a remembered header the
    // default fields are shown, the same ones fileBytes would write. A plain file shows a header
    // only if one is remembered.
    if (m_asciiLayout)
        caption += QStringLiteral(" (ASCII form, %1)")
                       .arg(m_header ? header : QString::fromLatin1(AsciiHeader().fields));
    else if (m_header)
        caption += QStringLiteral(" (%1)").arg(header);
    setWindowTitle(caption);
}

void TChildEditForm::Edit1Click()
{
    updateEditCommands();
}

void TChildEditForm::ChildPopupMenuPopup()
{
    updateEditCommands();
}

void TChildEditForm::TranslateFromAscii1Click()
{
    // The translation works on a copy of the text, so after an error the memo still holds what the
    // user had.
    const AsciiTranslation translated = translateFromAscii(Memo1->calculatorBytes());
    if (!translated.status.isOk()) {
        showErrorBox(m_host.dialogs(), translated.status.errorText(), this);
        return;
    }
    replaceText(translated.text);
    // A text without a header of its own keeps the one remembered before.
    if (translated.header) {
        m_header = translated.header;
        updateCaption();
    }
}

void TChildEditForm::TranslateToAscii1Click()
{
    // Only the text changes. The header and the layout stay, so the caption and the form it names
    // for Save are the same as before.
    replaceText(translateToAscii(Memo1->calculatorBytes(), m_header.value_or(AsciiHeader())));
}

void TChildEditForm::replaceText(const QByteArray &text)
{
    // A translation that changes nothing leaves no undo step and no change mark.
    if (text != Memo1->calculatorBytes())
        Memo1->replaceCalculatorBytes(text);
}

void TChildEditForm::updateUndoCommands()
{
    const bool undo = Memo1->document()->isUndoAvailable();
    const bool redo = Memo1->document()->isRedoAvailable();
    Undo1->setEnabled(undo);
    m_undoPopup->setEnabled(undo);
    Redo1->setEnabled(redo);
    m_redoPopup->setEnabled(redo);
}

// Runs on each caret move and text change, so it first tries the cheap test on one line. Any path
// that finds no pair also removes marks left from the previous caret position.
void TChildEditForm::highlightPartner()
{
    QList<QTextEdit::ExtraSelection> marks;
    const QTextCursor caret = Memo1->textCursor();
    // Most keys leave the caret away from delimiters: a look at its own
    // line spares the walk over the whole text.
    const QString line = caret.block().text();
    // The caret stands between characters inLine - 1 and inLine. At the end of the line only the
    // first of these exists, at its start only the second, hence the two bounds checks.
    const int inLine = caret.positionInBlock();
    const bool nearDelimiter = (inLine < line.size() && isDelimiter(line.at(inLine)))
        || (inLine > 0 && isDelimiter(line.at(inLine - 1)));
    if (!nearDelimiter || caret.hasSelection()) {
        // The list is still empty here, so setting it clears the old marks; with none to clear the
        // call is spared.
        if (!Memo1->extraSelections().isEmpty())
            Memo1->setExtraSelections(marks);
        return;
    }
    QString text = Memo1->document()->toRawText();
    // One character replaces one character, so indexes into this string remain valid cursor
    // positions in the document.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const qsizetype at = caret.position();
    // The delimiter after the caret, else the one before it.
    qsizetype delimiter = at < text.size() && isDelimiter(text.at(at)) ? at : -1;
    if (delimiter < 0 && at > 0 && isDelimiter(text.at(at - 1)))
        delimiter = at - 1;
    // Without a partner the result is negative and the list stays empty, so a lone delimiter is
    // not marked.
    const qsizetype partner = delimiter >= 0 ? matchingDelimiter(text, delimiter) : -1;
    if (partner >= 0) {
        for (const qsizetype position : {delimiter, partner}) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(Memo1->document());
            mark.cursor.setPosition(position);
            // Moving with the anchor kept selects exactly one character. With the delimiter at 4
            // and its partner at 9, the marks cover 4 to 5 and 9 to 10.
            mark.cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
            mark.format.setBackground(PartnerColour);
            marks.append(mark);
        }
    }
    Memo1->setExtraSelections(marks);
}

void TChildEditForm::setView(const ViewSettings &view)
{
    Memo1->setLineWrapMode(view.wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    Memo1->setFont(calculatorFont(view.fontPixels));
    // The pointer doubles as the record of whether colouring is on, so repeated calls with the
    // same setting neither add a second highlighter nor delete one twice.
    if (view.colouring && !m_colouring) {
        m_colouring = new RplHighlighter(Memo1->document());
    } else if (!view.colouring && m_colouring) {
        // The highlighter takes its colours with it.
        delete m_colouring;
        m_colouring = nullptr;
    }
}

// Gives the box that last had the focus rather than the one that has it now, so the answer
// survives the focus moving to a menu or another window. With the find bar hidden it is the text.
QWidget *TChildEditForm::textTarget() const
{
    return FindBar1->isVisible() && m_lastTextTarget ? m_lastTextTarget : Memo1;
}

void TChildEditForm::FindClick()
{
    FindBar1->open(FindBar::Mode::Find);
    m_lastTextTarget = FindBar1->FindText;
}

void TChildEditForm::FindNextClick()
{
    FindBar1->FindNextClick();
}

void TChildEditForm::ReplaceDialogClick()
{
    FindBar1->open(FindBar::Mode::Replace);
    m_lastTextTarget = FindBar1->FindText;
}

void TChildEditForm::GoToLineClick()
{
    FindBar1->open(FindBar::Mode::GoToLine);
    // In this mode the target is the text, even if a box of the find bar was the target before.
    m_lastTextTarget = Memo1;
}

// Line separators become newlines one for one, so the position in the fault can be used directly
// as a cursor position.
DelimiterFault TChildEditForm::delimiterFault() const
{
    QString text = Memo1->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return checkDelimiters(text);
}

// Returns true when all delimiters are paired. Otherwise the caret goes to the fault, any
// selection is dropped, and the text takes the focus so the user can correct it at once.
bool TChildEditForm::CheckDelimitersClick()
{
    const DelimiterFault fault = delimiterFault();
    if (fault.isOk()) {
        m_host.showStatus(QStringLiteral("Every delimiter has its partner"));
        return true;
    }
    QTextCursor cursor = Memo1->textCursor();
    cursor.setPosition(int(fault.position));
    Memo1->setTextCursor(cursor);
    Memo1->setFocus();
    m_host.showStatus(QStringLiteral("Unmatched %1 at line %2, column %3")
                          .arg(fault.delimiter)
                          .arg(fault.line)
                          .arg(fault.column));
    return false;
}

// The column is x and the line is y, both counted from 1. A caret after 4 characters in the third
// line gives (5, 3).
QPoint TChildEditForm::caretLineColumn() const
{
    const QTextCursor caret = Memo1->textCursor();
    return {caret.positionInBlock() + 1, caret.blockNumber() + 1};
}

// Both menus are updated whichever one is opening, from a single reading of the selection and the
// clipboard.
void TChildEditForm::updateEditCommands()
{
    const bool selection = Memo1->textCursor().hasSelection();
    const bool paste = clipboardHasText();
    for (const QList<QAction *> *actions : {&m_menuActions, &m_popupActions}) {
        // The actions are the table's commands in order, without the separator.
        qsizetype index = 0;
        for (const EditCommand &command : EditCommands) {
            if (!command.menuName)
                continue;
            const bool enabled = command.enabled == EditEnabled::Always
                || (command.enabled == EditEnabled::WithSelection ? selection : paste);
            actions->at(index++)->setEnabled(enabled);
        }
    }
}

void TChildEditForm::closeEvent(QCloseEvent *event)
{
    if (m_closeAgreed || FormCloseQuery())
        event->accept();
    else
        event->ignore();
    // The agreement holds for one close only; a later close asks again about unsaved changes.
    m_closeAgreed = false;
}

// For a caller that has already settled what happens to unsaved changes, as no question is asked
// here. Inside an MDI area the sub window is closed, which in turn closes this form and reaches
// closeEvent with the flag set.
void TChildEditForm::closeAsAgreed()
{
    m_closeAgreed = true;
    if (auto *window = qobject_cast<QMdiSubWindow *>(parentWidget()))
        window->close();
    else
        close();
}

// Returning true keeps an event from the control. A key press is kept back when Memo1KeyDown says
// so, while key releases and focus changes are only noted and then passed on.
bool TChildEditForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1 && event->type() == QEvent::ShortcutOverride) {
        // The text control claims Alt+Backspace for itself; refusing the
        // claim, without accepting it, lets Undo and Redo have their keys.
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        if (pressed == UndoKey || pressed == RedoKey)
            return true;
    }
    if (watched == Memo1 || watched == FindBar1->FindText || watched == FindBar1->ReplaceText) {
        auto *control = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::KeyPress)
            return m_expansion.Memo1KeyDown(control, *static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::KeyRelease)
            m_expansion.Memo1KeyUp(control, *static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::FocusIn)
            m_lastTextTarget = control;
    }
    return QWidget::eventFilter(watched, event);
}

// True means the window may close. An unchanged text closes without a question, and Cancel or any
// answer other than Yes and No keeps the window open.
bool TChildEditForm::FormCloseQuery()
{
    if (!isModified())
        return true;
    const QString question = FileName.isEmpty()
        ? QStringLiteral("This file has changed. Do you want to save it?")
        : QStringLiteral("Save changes to %1?").arg(fileNameWithoutDirectory(FileName));
    switch (askYesNoCancel(m_host.dialogs(), question, this)) {
    case BoxAnswer::Yes:
        // A failed save or a cancelled name keeps the window and its text.
        return m_host.saveEditor(*this) == SaveOutcome::Saved;
    case BoxAnswer::No:
        return true;
    default:
        return false;
    }
}
