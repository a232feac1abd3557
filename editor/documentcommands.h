// SPDX-License-Identifier: MIT
#ifndef TARVIK_DOCUMENTCOMMANDS_H
#define TARVIK_DOCUMENTCOMMANDS_H

#include "childfrm.h"
#include "filedialog.h"
#include "status.h"

#include <QList>
#include <QObject>

#include <functional>

class QMdiArea;

// What the document commands need of the frame.
struct DocumentFrame
{
    QMdiArea *mdiArea = nullptr;
    UserDialogs *dialogs = nullptr;
    std::function<ShortCutExpansion &()> expansion; // shared by every editor window
    std::function<QString()> defaultDirectory;
    std::function<QString()> statusText;
    std::function<void(const QString &)> setStatusText;
    // The set of editor windows changed: a new one is shown and active, or the
    // last one has closed (it is hidden and destroyed later).
    std::function<void()> editorCreated;
    std::function<void()> lastEditorClosed;
    // A file was opened or saved under its name (for the recent files).
    std::function<void(const QString &)> fileUsed;
    // Whether a file in ASCII transfer form opens as calculator text (the
    // Setup preference); unset: it does.
    std::function<bool()> asciiFilesAsText;
};

// The frame's document commands: New File, Open, Save, Save As and Close,
// over the editor windows in the frame's MDI area.
class DocumentCommands : public QObject, public EditorHost
{
    Q_OBJECT
public:
    explicit DocumentCommands(DocumentFrame frame, QObject *parent = nullptr);

    FileDialog OpenDialog;
    FileDialog SaveDialog;

    TChildEditForm *NewFileClick();
    void OpenClick();
    void SaveClick();
    void SaveAsClick();
    void CloseFileClick();

    // Opens a file in a new window. On failure the new window stays, empty,
    // and the failure comes back for the caller to show.
    Status OpenFile(const QString &fileName);

    // Asks every editor window in turn whether it may close (each may ask
    // to save). Only when all agree are they all closed; when one refuses,
    // every window stays open with its text, and the result is false.
    bool closeAllEditors();

    // How every editor window shows its text, the new ones too.
    void setView(const ViewSettings &view);
    const ViewSettings &view() const { return m_view; }

    TChildEditForm *activeEditor() const;
    QList<TChildEditForm *> editors() const;

    SaveOutcome saveEditor(TChildEditForm &editor) override;
    UserDialogs &dialogs() override { return *m_frame.dialogs; }
    // A text for the frame's status line, as after a command.
    void showStatus(const QString &text) override;

private:
    SaveOutcome saveEditorAs(TChildEditForm &editor);
    // Writes the window's file in the given form, after asking when the
    // program could not open it again; Saved, Cancelled or Failed (shown).
    SaveOutcome writeEditor(TChildEditForm &editor, const QString &fileName, bool asciiForm);

    DocumentFrame m_frame;
    ViewSettings m_view;
};

#endif
