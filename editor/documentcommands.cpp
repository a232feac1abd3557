// SPDX-License-Identifier: MIT
#include "documentcommands.h"

#include "calctextedit.h"
#include "document.h"
#include "editortexts.h"
#include "paths.h"
#include "shortcutkeys.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionTitleBar>

namespace {

// New windows cascade, placed and sized as the window system does by default:
// from the client area's top-left, each a caption height further right and
// down than the one created before it, all of one size that lets the last
// of a cascade of a third of the area's height (in captions) still fit;
// then from the top-left again.
void cascadeNewWindow(QMdiArea *area, QMdiSubWindow *window)
{
    QStyleOptionTitleBar option;
    option.initFrom(window);
    const int step = qMax(1, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window));
    const QSize client = area->viewport()->size();
    const int stagger = client.height() / (3 * step);
    const int earlier = static_cast<int>(area->subWindowList().size()) - 1;
    const int offset = step * (earlier % (stagger + 1));
    window->setGeometry(offset, offset, client.width() - stagger * step,
                        client.height() - stagger * step);
}

// The window menu Qt gives a sub-window closes it with the platform's close
// keys, here Ctrl+W. Ctrl and Ctrl+Shift with a letter or digit are the
// user's shortcut keys: they must reach the editor, whatever a menu claims.
// The window closes with Ctrl+F4, as an editor window does on the platform
// the program comes from.
void leaveShortCutKeysToEditor(QMdiSubWindow *window)
{
    QMenu *menu = window->systemMenu();
    if (!menu)
        return;
    const QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
    for (QAction *action : menu->actions()) {
        const QList<QKeySequence> keys = action->shortcuts();
        if (keys.isEmpty())
            continue;
        QList<QKeySequence> kept;
        if (keys == closeKeys)
            kept.append(QKeySequence(Qt::CTRL | Qt::Key_F4));
        for (const QKeySequence &key : keys) {
            if (!kept.contains(key)
                && (key.count() != 1 || ShortCutIndex(key[0].key(), key[0].keyboardModifiers()) == 0))
                kept.append(key);
        }
        if (kept != keys)
            action->setShortcuts(kept);
    }
}

FileDialogRequest openDialogRequest()
{
    FileDialogRequest request;
    request.title = EditorTexts::openTitle();
    request.filter = EditorTexts::openFilter();
    request.defaultExtension = QStringLiteral("hp");
    request.fileName = QStringLiteral("*.hp");
    request.mustExist = true;
    return request;
}

// The filter of the Save As dialog that saves in ASCII transfer form; the
// others save calculator text.
constexpr int AsciiFormFilter = 1;

FileDialogRequest saveDialogRequest()
{
    FileDialogRequest request;
    request.title = EditorTexts::saveAsTitle();
    request.filter = EditorTexts::saveAsFilter();
    request.defaultExtension = QStringLiteral("hp");
    request.confirmOverwrite = true;
    request.extensionFollowsFilter = true;
    return request;
}

// Shows a status text while a file dialog runs and puts the old one back.
class StatusDuringDialog
{
public:
    StatusDuringDialog(const DocumentFrame &frame, const QString &text)
        : m_frame(frame), m_saved(frame.statusText())
    {
        m_frame.setStatusText(text);
    }
    void restore() { m_frame.setStatusText(m_saved); }

private:
    const DocumentFrame &m_frame;
    QString m_saved;
};

} // namespace

DocumentCommands::DocumentCommands(DocumentFrame frame, QObject *parent)
    : QObject(parent),
      OpenDialog(FileDialog::Kind::Open, openDialogRequest()),
      SaveDialog(FileDialog::Kind::Save, saveDialogRequest()),
      m_frame(std::move(frame))
{
}

TChildEditForm *DocumentCommands::NewFileClick()
{
    auto *editor = new TChildEditForm(*this, m_frame.expansion());
    editor->setView(m_view);
    connect(editor->Memo1, &CalcTextEdit::growthRefused, this, [this] {
        dialogs().beep(BeepKind::Plain);
        if (m_frame.setStatusText)
            m_frame.setStatusText(EditorTexts::textCannotGrow(CalcTextEdit::MaxTextBytes));
    });
    QMdiSubWindow *window = m_frame.mdiArea->addSubWindow(editor);
    window->setAttribute(Qt::WA_DeleteOnClose);
    leaveShortCutKeysToEditor(window);
    cascadeNewWindow(m_frame.mdiArea, window);
    window->show();
    m_frame.mdiArea->setActiveSubWindow(window);
    editor->Memo1->setFocus();
    if (m_frame.editorCreated)
        m_frame.editorCreated();
    return editor;
}

Status DocumentCommands::OpenFile(const QString &fileName)
{
    TChildEditForm *editor = NewFileClick();
    const AsciiFiles asciiFiles = !m_frame.asciiFilesAsText || m_frame.asciiFilesAsText()
        ? AsciiFiles::AsText
        : AsciiFiles::AsTheyStand;
    QString error;
    QString note;
    if (!editor->loadFile(fileName, asciiFiles, &error, &note))
        return Status::failure(error);
    if (!note.isEmpty())
        showWarningBox(dialogs(), note);
    if (m_frame.fileUsed)
        m_frame.fileUsed(fileName);
    return Status::ok();
}

void DocumentCommands::OpenClick()
{
    StatusDuringDialog status(m_frame, EditorTexts::openingFile());
    OpenDialog.setInitialDirectory(m_frame.defaultDirectory());
    const std::optional<QString> fileName = OpenDialog.execute(dialogs());
    if (fileName) {
        const Status opened = OpenFile(*fileName);
        if (!opened.isOk()) {
            // The status line keeps the dialog's text until the hint changes.
            showErrorBox(dialogs(), opened.errorText());
            return;
        }
    }
    status.restore();
}

void DocumentCommands::SaveClick()
{
    if (TChildEditForm *editor = activeEditor())
        saveEditor(*editor);
}

void DocumentCommands::SaveAsClick()
{
    if (TChildEditForm *editor = activeEditor())
        saveEditorAs(*editor);
}

void DocumentCommands::CloseFileClick()
{
    TChildEditForm *editor = activeEditor();
    if (!editor)
        return;
    const bool wasOnlyEditor = editors().size() == 1;
    if (m_frame.mdiArea->activeSubWindow()->close() && wasOnlyEditor && m_frame.lastEditorClosed)
        m_frame.lastEditorClosed();
}

void DocumentCommands::showStatus(const QString &text)
{
    if (m_frame.setStatusText)
        m_frame.setStatusText(text);
}

SaveOutcome DocumentCommands::saveEditor(TChildEditForm &editor)
{
    if (editor.FileName.isEmpty())
        return saveEditorAs(editor);
    const SaveOutcome written = writeEditor(editor, editor.FileName, editor.savesAsAscii());
    if (written == SaveOutcome::Saved)
        editor.setModified(false);
    return written;
}

SaveOutcome DocumentCommands::writeEditor(TChildEditForm &editor, const QString &fileName, bool asciiForm)
{
    // A text past the limit opens nowhere again, in neither form; loading
    // one whose lines ended in LF alone or CR alone can make it so.
    const qsizetype textBytes = editor.Memo1->calculatorBytes().size();
    if (textBytes > MaxDocumentBytes
        && !askYesNo(dialogs(),
                     EditorTexts::textTooLargeToReopen(textBytes, MaxDocumentBytes,
                                                       fileNameWithoutDirectory(fileName))))
        return SaveOutcome::Cancelled;
    const QByteArray bytes = editor.fileBytes(asciiForm);
    if (asciiForm && bytes.size() > MaxAsciiFileBytes && textBytes <= MaxDocumentBytes
        && !askYesNo(dialogs(),
                     EditorTexts::asciiFileTooLargeToReopen(bytes.size(), MaxAsciiFileBytes,
                                                            fileNameWithoutDirectory(fileName))))
        return SaveOutcome::Cancelled;
    // The window's own file is replaced only while it is the one read.
    const bool ownFile = fileName == editor.FileName;
    const Status written = writeDocument(fileName, bytes,
                                         ownFile ? editor.fileIdentity() : FileIdentity());
    if (!written.isOk()) {
        showErrorBox(dialogs(), written.errorText());
        return SaveOutcome::Failed;
    }
    if (ownFile)
        editor.setFileIdentity(fileIdentity(fileName));
    return SaveOutcome::Saved;
}

SaveOutcome DocumentCommands::saveEditorAs(TChildEditForm &editor)
{
    StatusDuringDialog status(m_frame, EditorTexts::savingWithNewName());
    SaveDialog.setInitialDirectory(m_frame.defaultDirectory());
    // The dialog offers the form the window saves in now.
    SaveDialog.setFilterIndex(editor.savesAsAscii() ? AsciiFormFilter : 0);
    const std::optional<FileChoice> choice = SaveDialog.executeChoice(dialogs());
    if (!choice) {
        status.restore();
        return SaveOutcome::Cancelled;
    }
    const bool asciiForm = choice->filterIndex == AsciiFormFilter;
    const SaveOutcome written = writeEditor(editor, choice->fileName, asciiForm);
    if (written == SaveOutcome::Cancelled)
        status.restore();
    if (written != SaveOutcome::Saved)
        return written;
    editor.boundTo(choice->fileName, asciiForm);
    if (m_frame.fileUsed)
        m_frame.fileUsed(choice->fileName);
    status.restore();
    return SaveOutcome::Saved;
}

bool DocumentCommands::closeAllEditors()
{
    const QList<TChildEditForm *> windows = editors();
    for (TChildEditForm *editor : windows) {
        if (!editor->FormCloseQuery())
            return false;
    }
    for (TChildEditForm *editor : windows)
        editor->closeAsAgreed();
    return true;
}

void DocumentCommands::setView(const ViewSettings &view)
{
    m_view = view;
    for (TChildEditForm *editor : editors())
        editor->setView(view);
}

TChildEditForm *DocumentCommands::activeEditor() const
{
    QMdiSubWindow *window = m_frame.mdiArea->activeSubWindow();
    if (!window) {
        // Before the frame is shown no window is active; take the newest.
        const QList<QMdiSubWindow *> windows = m_frame.mdiArea->subWindowList();
        window = windows.isEmpty() ? nullptr : windows.constLast();
    }
    return window ? qobject_cast<TChildEditForm *>(window->widget()) : nullptr;
}

QList<TChildEditForm *> DocumentCommands::editors() const
{
    QList<TChildEditForm *> result;
    for (QMdiSubWindow *window : m_frame.mdiArea->subWindowList()) {
        if (auto *editor = qobject_cast<TChildEditForm *>(window->widget()))
            result.append(editor);
    }
    return result;
}
