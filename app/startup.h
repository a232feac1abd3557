// SPDX-License-Identifier: MIT
#ifndef TARVIK_STARTUP_H
#define TARVIK_STARTUP_H

#include <QString>

#include <memory>

class SerialLine;
class TAboutBox;
class TCapturePrinter;
class TReceiveFromHP;
class TSendToHP;
class TKermitReceiveFromHP;
class TKermitSendToHP;
class TComSettingsForm;
class TMainForm;
class TShortCuts;
class TShowChars;
class UserDialogs;

// The windows that live for the whole run. The frame owns the others.
struct TarvikWindows
{
    std::unique_ptr<TMainForm> MainForm;
    TShortCuts *ShortCuts = nullptr;
    TComSettingsForm *ComSettingsForm = nullptr;
    SerialLine *Port = nullptr;
    TCapturePrinter *CapturePrinter = nullptr;
    TSendToHP *SendToHP = nullptr;
    TKermitSendToHP *KermitSendToHP = nullptr;
    TKermitReceiveFromHP *KermitReceiveFromHP = nullptr;
    TReceiveFromHP *ReceiveFromHP = nullptr;
    TShowChars *ShowChars = nullptr;
    TAboutBox *AboutBox = nullptr;
};

// Creates the frame and the long-lived windows in their order, behind the
// splash window; none of them is shown yet. The program's files live in
// programDir, the transfer file in transferFolder (each ends in a separator).
TarvikWindows createWindows(const QString &programDir, const QString &transferFolder,
                            UserDialogs &dialogs, bool showSplash);

#endif
