// SPDX-License-Identifier: MIT
#ifndef TARVIK_SETTINGS_H
#define TARVIK_SETTINGS_H

#include "status.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <array>

class ProfileFile;

inline constexpr const char *SettingsFileName = "TARVIK.INI";

// Where the frame and the three long-lived dialogs stand, in screen pixels;
// the frame's rectangle is its outer one, border and caption included.
struct WindowPositions
{
    QRect main{215, 150, 435, 324};
    QPoint chars{290, 153};
    QPoint shortCuts{290, 153};
    QPoint settings{290, 153};
    QPoint calculator{300, 120};
};

// Everything the settings file holds, with the defaults of a missing file.
struct StoredSettings
{
    quint8 ComPort = 0;  // COM1
    quint8 BaudRate = 3; // 9600
    bool CharsOnTop = true;
    bool ShowSetStart = true;
    // Files in the calculator's ASCII transfer form open as calculator text.
    bool AsciiFormAsText = true;
    // The protocol of Send and Receive: 0 XModem, 1 Kermit.
    quint8 Protocol = 0;
    // Kermit's block check: 1, 2 or 3 (the calculator's default).
    quint8 BlockCheck = 3;
    QString DefaultDir;
    WindowPositions positions;
};

// Reads every key; missing or unreadable values give their defaults, and a
// port or speed outside 0-3, a protocol other than 0 or 1 and a block check
// other than 1-3 give their defaults.
StoredSettings readSettings(const ProfileFile &profile);

// What the frame writes when it closes: the window positions, then
// "DefaultDir". Stops at the first write that fails.
Status writeClosingSettings(ProfileFile &profile, const WindowPositions &positions,
                            const QString &defaultDir);

// The Calculator window's place, "CalcLeft" and "CalcTop" in "WindowPos",
// written after the others when the frame closes.
Status writeCalculatorPosition(ProfileFile &profile, const QPoint &position);

// What the settings dialog writes on OK, in this order: "ComPort",
// "BaudRate", "CharsOnTop", "ShowSetStart", then "AsciiFormAsText" once it
// has been turned off (a file that never had it keeps the default on).
// Stops at the first failure.
Status writeDialogSettings(ProfileFile &profile, quint8 comPort, quint8 baudRate, bool charsOnTop,
                           bool showSetStart, bool asciiFormAsText = true);

// The link's protocol (0 XModem, 1 Kermit) and Kermit's block check (1-3),
// as the settings dialog writes them on OK. A key is written only when the
// file has it already or the value is not its default, so a file that never
// chose keeps its defaults without the keys.
Status writeLinkSettings(ProfileFile &profile, quint8 protocol, quint8 blockCheck);

// The section "Ports" as the settings dialog leaves it: for COM1 to COM4
// the device (empty: the platform's own), written only where it differs
// from what the file holds, so that an untouched file stays as it was.
// Stops at the first failure.
Status writePortDevices(ProfileFile &profile, const std::array<QString, 4> &devices);

#endif
