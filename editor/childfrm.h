// SPDX-License-Identifier: MIT
#ifndef TARVIK_CHILDFRM_H
#define TARVIK_CHILDFRM_H

#include "delimiters.h"
#include "document.h"
#include "editorview.h"

#include <QPoint>
#include <QWidget>

#include <optional>

class CalcTextEdit;
class FindBar;
class QAction;
class QByteArray;
class QMenu;
class QMenuBar;
class RplHighlighter;
class ShortCutExpansion;
class UserDialogs;
class TChildEditForm;

enum class SaveOutcome { Saved, Cancelled, Failed };

// What an editor window needs of the one who owns it: saving (which may ask
// for a name) and the boxes to ask with.
class EditorHost
{
public:
    virtual ~EditorHost() = default;
    virtual SaveOutcome saveEditor(TChildEditForm &editor) = 0;
    virtual UserDialogs &dialogs() = 0;
    // A line for the frame's status line (a search that wrapped, say).
    virtual void showStatus(const QString &text) { static_cast<void>(text); }
};

// An editor window: one calculator text in Memo1, shown in the MDI frame.
class TChildEditForm : public QWidget
{
    Q_OBJECT
public:
    TChildEditForm(EditorHost &host, ShortCutExpansion &expansion, QWidget *parent = nullptr);

    CalcTextEdit *Memo1 = nullptr;
    // The window's file exactly as it was given; empty for a new window.
    QString FileName;

    QMenuBar *ChildMenu = nullptr;
    QMenu *Edit1 = nullptr;
    QMenu *ChildPopupMenu = nullptr;
    FindBar *FindBar1 = nullptr;
    QAction *Undo1 = nullptr;
    QAction *Redo1 = nullptr;

    bool isModified() const;
    void setModified(bool modified);

    // Loads a file by the reading rule, a file in ASCII transfer form as
    // calculator text when asked to; the window becomes bound to it. Returns
    // the failure without changing the window; *note says why a file opened
    // otherwise than its form asked (empty when it did not).
    [[nodiscard]] bool loadFile(const QString &fileName, AsciiFiles asciiFiles, QString *errorText,
                                QString *note);
    // The window has been saved under this name, in ASCII transfer form or
    // as calculator text.
    void boundTo(const QString &fileName, bool asciiForm);
    // Which file FileName stood for when it was last read or written.
    const FileIdentity &fileIdentity() const { return m_fileIdentity; }
    void setFileIdentity(const FileIdentity &identity) { m_fileIdentity = identity; }

    // The header the text came with, from its file or from Translate from
    // ASCII; Translate to ASCII and a save in ASCII form write it back.
    const std::optional<AsciiHeader> &rememberedHeader() const { return m_header; }
    // Whether Save writes the window's file in ASCII transfer form.
    bool savesAsAscii() const { return m_asciiLayout.has_value(); }
    // What a save writes: the text as it stands, or in ASCII transfer form
    // under the remembered header (the default one for a text that never
    // had one).
    QByteArray fileBytes(bool asciiForm) const;

    // Both menus' Edit commands follow the selection and the clipboard.
    void Edit1Click();
    void ChildPopupMenuPopup();
    // The whole text from or to the calculator's ASCII transfer form, one
    // undo step each; a damaged header is reported and changes nothing.
    void TranslateFromAscii1Click();
    void TranslateToAscii1Click();

    // Word wrap, the font's size and the colouring of the text.
    void setView(const ViewSettings &view);

    // The text control that typed characters go to from the palette: a box
    // of the find bar when it had the keyboard last, else Memo1.
    QWidget *textTarget() const;

    // Find, Find Next, Replace and Go to Line work in the find bar.
    void FindClick();
    void FindNextClick();
    void ReplaceDialogClick();
    void GoToLineClick();
    // Puts the caret at the first delimiter without a partner and says so
    // in the status line; true when every delimiter has its partner.
    bool CheckDelimitersClick();
    // The first delimiter without its partner, if any.
    DelimiterFault delimiterFault() const;

    // Where the caret is, both from 1: x its column, y its line.
    QPoint caretLineColumn() const;

    // The close query: true when the window may close. A modified window
    // asks whether to save it, and saves it on Yes.
    bool FormCloseQuery();
    // Closes the window without asking again, once FormCloseQuery agreed.
    void closeAsAgreed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateEditCommands();
    void updateUndoCommands();
    void highlightPartner();
    void updateCaption();
    void replaceText(const QByteArray &text);
    void addEditCommands(QMenu *menu, const QStringList &captions, QList<QAction *> &actions);

    EditorHost &m_host;
    ShortCutExpansion &m_expansion;
    bool m_closeAgreed = false;
    std::optional<AsciiHeader> m_header;
    std::optional<AsciiFileLayout> m_asciiLayout; // set while the file is in ASCII form
    QList<QAction *> m_menuActions;               // Cut1, Copy1, Paste1, Delete1, SelectAll1
    QList<QAction *> m_popupActions;              // Cut2, Copy2, Paste2, Delete2, Selectall2
    QAction *m_undoPopup = nullptr;
    QAction *m_redoPopup = nullptr;
    QWidget *m_lastTextTarget = nullptr;
    RplHighlighter *m_colouring = nullptr;
    FileIdentity m_fileIdentity;
};

#endif
