// SPDX-License-Identifier: MIT
#include "startup.h"

#include "about.h"
#include "calctextedit.h"
#include "capture.h"
#include "charset.h"
#include "childfrm.h"
#include "comset.h"
#include "documentcommands.h"
#include "mainunit.h"
#include "profile.h"
#include "recvhp.h"
#include "kermitreceive.h"
#include "kermitsend.h"
#include "sendhp.h"
#include "serialline.h"
#include "shrtcuts.h"
#include "splash.h"

TarvikWindows createWindows(const QString &programDir, const QString &transferFolder,
                            UserDialogs &dialogs, bool showSplash)
{
    TarvikWindows windows;
    windows.MainForm = std::make_unique<TMainForm>(programDir, dialogs);
    TMainForm *frame = windows.MainForm.get();
    // Creating the shortcut dialog loads the shortcut table.
    windows.ShortCuts = new TShortCuts(programDir, dialogs, frame);

    // The splash goes away whatever happens while the windows are created.
    // It is painted as soon as the display has mapped it, while they are.
    std::unique_ptr<TSplashForm> splash;
    if (showSplash) {
        splash = std::make_unique<TSplashForm>();
        splash->showNow();
    }
    const auto paintSplash = [&splash] {
        if (splash)
            splash->paintWhenMapped();
    };
    windows.ComSettingsForm = new TComSettingsForm(dialogs, *windows.ShortCuts, frame);
    paintSplash();
    // The port and speed come from the settings, the devices from the
    // settings file's "Ports" section, read afresh at every open.
    TComSettingsForm *settings = windows.ComSettingsForm;
    windows.Port = new SerialLine(
        [frame, settings] {
            SerialLineSettings port;
            port.ComPort = settings->ComPort;
            port.BaudRate = settings->BaudRate;
            port.devices = readPortDevices(ProfileFile(frame->settingsFileName()));
            return port;
        },
        frame);
    windows.CapturePrinter = new TCapturePrinter(*windows.Port, dialogs, frame);
    paintSplash();
    windows.SendToHP = new TSendToHP(*windows.Port, dialogs, transferFolder, frame);
    windows.KermitSendToHP = new TKermitSendToHP(*windows.Port, dialogs, frame);
    windows.KermitReceiveFromHP = new TKermitReceiveFromHP(*windows.Port, dialogs, frame);
    paintSplash();
    windows.ReceiveFromHP = new TReceiveFromHP(*windows.Port, dialogs, frame);
    paintSplash();
    windows.ShowChars = new TShowChars(
        dialogs,
        [frame]() -> QWidget * {
            TChildEditForm *editor = frame->documents().activeEditor();
            return editor ? editor->textTarget() : nullptr;
        },
        *windows.ShortCuts,
        [frame] {
            frame->show();
            frame->raise();
            frame->activateWindow();
        },
        frame);
    paintSplash();
    windows.AboutBox = new TAboutBox(programDir, frame);
    if (splash)
        splash->finish();
    splash.reset();

    FrameForms forms;
    forms.ShortCuts = windows.ShortCuts;
    forms.CapturePrinter = windows.CapturePrinter;
    forms.SendToHP = windows.SendToHP;
    forms.KermitSendToHP = windows.KermitSendToHP;
    forms.KermitReceiveFromHP = windows.KermitReceiveFromHP;
    forms.ReceiveFromHP = windows.ReceiveFromHP;
    forms.ShowChars = windows.ShowChars;
    forms.ComSettingsForm = windows.ComSettingsForm;
    forms.AboutBox = windows.AboutBox;
    frame->setForms(forms);
    return windows;
}
