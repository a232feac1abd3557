// SPDX-License-Identifier: MIT
#ifndef TARVIK_MAINUNIT_H
#define TARVIK_MAINUNIT_H

#include "editorview.h"
#include "recentfiles.h"

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <memory>

class DocumentCommands;
class ExposeWatch;
class HelpViewer;
class HintTracker;
class KeyboardHome;
class OuterGeometry;
class QAction;
class QDropEvent;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QToolButton;
class TAboutBox;
class TChildEditForm;
class TCalculatorForm;
class TCapturePrinter;
class TComSettingsForm;
class TReceiveFromHP;
class TSendToHP;
class TKermitReceiveFromHP;
class TKermitSendToHP;
class TShortCuts;
class TShowChars;
class UserDialogs;

// The long-lived windows the frame opens; created at start behind the splash.
struct FrameForms
{
    TShortCuts *ShortCuts = nullptr;
    TShowChars *ShowChars = nullptr;
    TCapturePrinter *CapturePrinter = nullptr;
    TSendToHP *SendToHP = nullptr;
    TKermitSendToHP *KermitSendToHP = nullptr;
    TKermitReceiveFromHP *KermitReceiveFromHP = nullptr;
    TReceiveFromHP *ReceiveFromHP = nullptr;
    TComSettingsForm *ComSettingsForm = nullptr;
    TAboutBox *AboutBox = nullptr;
};

// The MDI frame: menus, speed bar, status line and the editor windows.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    // programDir: the program's own directory, ending in a separator.
    TMainForm(const QString &programDir, UserDialogs &dialogs, QWidget *parent = nullptr);
    ~TMainForm() override;

    void setForms(const FrameForms &forms);
    // Files to open when the frame is first shown.
    void setCommandLine(const QStringList &fileNames);
    // The folders searched for the help file, in order (see
    // sharedFileFolders); ProgramDir alone until set.
    void setSharedFolders(const QStringList &folders);

    QString ProgramDir;
    bool FilesOpen = false;

    QMenuBar *MainMenu = nullptr;
    QWidget *SpeedBar = nullptr;
    QLabel *StatusBar = nullptr;
    // The caret's "line:column" in the active editor, right of the hints.
    QLabel *PositionPane = nullptr;
    QMdiArea *MdiArea = nullptr;
    QAction *ShowCharacters1 = nullptr;
    QAction *WordWrap1 = nullptr;
    QAction *Colouring1 = nullptr;

    DocumentCommands &documents() { return *m_documents; }
    QString settingsFileName() const;

    void AppHint(const QString &hint);

    void NewFileClick();
    void OpenClick();
    void SaveClick();
    void SaveAsClick();
    void CloseFileClick();
    void ExitClick();
    void SendToHP48Click();
    void ReceiveFromHP48Click();
    void CaptureHPprintoutClick();
    void ShowCharacters1Click();
    void Calculator1Click();
    // F4: the keyboard to the character palette and back.
    void PaletteKeyboardClick();
    void Settings1Click();
    void Tile1Click();
    void Cascade1Click();
    void ArrangeIcons1Click();
    void FindClick();
    void FindNextClick();
    void ReplaceClick();
    void GoToLineClick();
    void CheckDelimitersClick();
    void WordWrap1Click();
    void ZoomInClick();
    void ZoomOutClick();
    void ZoomResetClick();
    void Colouring1Click();
    // Opens the recent file of this entry (from 0); one no longer there
    // comes off the list with a word in the status line.
    void openRecentFile(int entry);
    void HelpContentsClick();
    void About1Click();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Drops on the MDI area's background and on the editors' text.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormOnShow();
    void LoadSettings();
    // Shows the palette that the settings ask for at start, if it waits.
    void showWaitingPalette();
    void SaveSettings();
    void buildMenus();
    void buildSpeedBar();
    QAction *addCommand(QMenu *menu, const char *name, const QString &caption, const QString &hint,
                        void (TMainForm::*handler)());
    QToolButton *addSpeedButton(const char *name, const QString &hint, int left, const QIcon &icon,
                                QAction *command);
    void setFileCommandsEnabled(bool enabled);
    // The file commands, FilesOpen and the Edit menu in the menu bar, from
    // the editor windows open and the active one; run on every change of them.
    void updateMenus();
    void fillWindowMenu();
    void buildSearchAndViewMenus();
    void updatePositionPane();
    void fileUsed(const QString &fileName);
    // The File menu's recent entries, from the list.
    void fillRecentFiles();
    void changeView(const ViewSettings &view);
    // A drag or drop of local files, taken as a copy; false for anything else.
    bool takeFileDrag(QDropEvent *event);
    bool takeFileDrop(QDropEvent *event);
    void editorCreated();
    // Raises and activates the frame, with the keyboard in the active editor.
    void takeKeyboardBack();

    UserDialogs &m_dialogs;
    FrameForms m_forms;
    DocumentCommands *m_documents = nullptr;
    HintTracker *m_hints = nullptr;
    KeyboardHome *m_keyboardHome = nullptr;
    QStringList m_commandLine;
    QStringList m_sharedFolders;
    bool m_shown = false;
    // The settings ask for the palette on top at start; it is shown as soon
    // as the frame is on the screen, or by the Show Characters command.
    bool m_paletteWaits = false;
    std::unique_ptr<ExposeWatch> m_frameExposed;
    // The commands that need an editor window; the speed bar's buttons
    // follow them.
    QList<QAction *> m_fileCommands;
    QMenu *m_windowMenu = nullptr;
    QList<QAction *> m_windowList; // the Window menu's entries of open windows
    QAction *m_specialMenu = nullptr;
    QAction *m_recentSeparator = nullptr;
    QList<QAction *> m_recentEntries;
    RecentFiles m_recent;
    QPointer<QMenu> m_mergedEditMenu;
    std::unique_ptr<HelpViewer> m_help;
    OuterGeometry *m_frameGeometry = nullptr;
    OuterGeometry *m_charsGeometry = nullptr;
    OuterGeometry *m_shortCutsGeometry = nullptr;
    OuterGeometry *m_settingsGeometry = nullptr;
    // The Calculator window is made the first time it is asked for; until
    // then its place is the one read from the settings.
    TCalculatorForm *m_calculator = nullptr;
    OuterGeometry *m_calculatorGeometry = nullptr;
    QPoint m_calculatorPosition;
};

#endif
