#include "childfrm.h"

#include "asciitransfer.h"
#include "calctextedit.h"
#include "document.h"
#include "paths.h"
#include "shortcutexpansion.h"
#include "userdialogs.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QVBoxLayout>

namespace {

// When an Edit command can be chosen.
enum class EditEnabled { WithSelection, WithClipboardText, Always };

struct EditCommand
{
    const char *menuName;
    const char *popupName;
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
    void (TChildEditForm::*handler)();
};

const TranslateCommand TranslateCommands[] = {
    {"TranslateFromAscii1", "TranslateFromAscii2", "Translate &from ASCII",
     "Turn digraphs such as \\<< into calculator characters", &TChildEditForm::TranslateFromAscii1Click},
    {"TranslateToAscii1", "TranslateToAscii2", "Translate &to ASCII",
     "Write calculator characters as digraphs", &TChildEditForm::TranslateToAscii1Click},
};

bool clipboardHasText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace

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
    setFocusProxy(Memo1);
    // Memo1KeyDown and Memo1KeyUp: the shortcut keys see every key first.
    Memo1->installEventFilter(this);

    // The Edit menu lives in the frame's menu bar while this window is active.
    ChildMenu = new QMenuBar(this);
    ChildMenu->setObjectName(QStringLiteral("ChildMenu"));
    ChildMenu->setVisible(false);
    Edit1 = ChildMenu->addMenu(QStringLiteral("&Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->menuAction()->setStatusTip(QStringLiteral("Editing functions"));
    addEditCommands(Edit1, {"&Cut", "C&opy", "&Paste", "&Delete", "&Select All"}, m_menuActions);
    connect(Edit1, &QMenu::aboutToShow, this, &TChildEditForm::Edit1Click);

    ChildPopupMenu = new QMenu(this);
    ChildPopupMenu->setObjectName(QStringLiteral("ChildPopupMenu"));
    addEditCommands(ChildPopupMenu, {}, m_popupActions);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        ChildPopupMenuPopup();
        ChildPopupMenu->popup(Memo1->mapToGlobal(position));
    });
}

void TChildEditForm::addEditCommands(QMenu *menu, const QStringList &captions, QList<QAction *> &actions)
{
    const bool isPopup = captions.isEmpty();
    qsizetype captionIndex = 0;
    for (const EditCommand &command : EditCommands) {
        if (!command.menuName) {
            menu->addSeparator()->setObjectName(isPopup ? QStringLiteral("N2") : QStringLiteral("N1"));
            continue;
        }
        const QString caption = isPopup ? QString::fromLatin1(command.popupCaption)
                                        : captions.at(captionIndex++);
        QAction *action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(isPopup ? command.popupName : command.menuName));
        action->setStatusTip(QString::fromLatin1(command.hint));
        connect(action, &QAction::triggered, Memo1, [this, run = command.run] { run(*Memo1); });
        actions.append(action);
    }

    menu->addSeparator()->setObjectName(isPopup ? QStringLiteral("N4") : QStringLiteral("N3"));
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

bool TChildEditForm::loadFile(const QString &fileName, AsciiFiles asciiFiles, QString *errorText,
                              QString *note)
{
    const OpenedDocument opened = openDocument(fileName, asciiFiles);
    if (!opened.read.status.isOk()) {
        *errorText = opened.read.status.errorText();
        return false;
    }
    *note = opened.note;
    Memo1->setCalculatorBytes(opened.read.text);
    m_header = opened.header;
    m_asciiLayout = opened.layout;
    boundTo(fileName, opened.layout.has_value());
    return true;
}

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
    replaceText(translateToAscii(Memo1->calculatorBytes(), m_header.value_or(AsciiHeader())));
}

void TChildEditForm::replaceText(const QByteArray &text)
{
    // A translation that changes nothing leaves no undo step and no change mark.
    if (text != Memo1->calculatorBytes())
        Memo1->replaceCalculatorBytes(text);
}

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
    m_closeAgreed = false;
}

void TChildEditForm::closeAsAgreed()
{
    m_closeAgreed = true;
    if (auto *window = qobject_cast<QMdiSubWindow *>(parentWidget()))
        window->close();
    else
        close();
}

bool TChildEditForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1) {
        if (event->type() == QEvent::KeyPress)
            return m_expansion.Memo1KeyDown(Memo1, *static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::KeyRelease)
            m_expansion.Memo1KeyUp(Memo1, *static_cast<QKeyEvent *>(event));
    }
    return QWidget::eventFilter(watched, event);
}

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
