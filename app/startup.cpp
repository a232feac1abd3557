#include "startup.h"

#include "about.h"
#include "comset.h"
#include "mainunit.h"
#include "shrtcuts.h"
#include "splash.h"

TarvikWindows createWindows(const QString &programDir, UserDialogs &dialogs, bool showSplash)
{
    TarvikWindows windows;
    windows.MainForm = std::make_unique<TMainForm>(programDir, dialogs);
    TMainForm *frame = windows.MainForm.get();
    // Creating the shortcut dialog loads the shortcut table.
    windows.ShortCuts = new TShortCuts(programDir, dialogs, frame);

    // The splash goes away whatever happens while the windows are created.
    std::unique_ptr<TSplashForm> splash;
    if (showSplash) {
        splash = std::make_unique<TSplashForm>();
        splash->showNow();
    }
    windows.ComSettingsForm = new TComSettingsForm(frame);
    windows.AboutBox = new TAboutBox(frame);
    splash.reset();

    FrameForms forms;
    forms.ShortCuts = windows.ShortCuts;
    forms.ComSettingsForm = windows.ComSettingsForm;
    forms.AboutBox = windows.AboutBox;
    frame->setForms(forms);
    return windows;
}
