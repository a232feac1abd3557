// SPDX-License-Identifier: MIT
#ifndef TARVIK_CLI_H
#define TARVIK_CLI_H

#include <QString>
#include <QStringList>

#include <optional>

// The command line for scripts: send, receive and capture without a window.

// Exit statuses of the command-line modes.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1; // the transfer or one of its files failed
inline constexpr int ExitUsage = 2;   // the command line itself is wrong

enum class CliMode { Send, Receive, Capture, Get, Directory, Host, Finish, Help, Version };

enum class CliProtocol { XModem, Kermit };

inline constexpr int DefaultTimeoutSeconds = 60;
inline constexpr int MaxTimeoutSeconds = 86400;

struct CliOptions
{
    CliMode mode = CliMode::Help;
    // Send: the file to send. Receive: where the text goes, empty for
    // standard output. Capture: the picture to write. Get: OUT, where the
    // object goes ("-" for standard output, a folder for the name in it);
    // empty for the variable's name in the current folder.
    QString file;
    // Get: the variable's name. Host: the command the calculator evaluates.
    QString command;
    // A device path or COM1 to COM4; empty for the settings file's port.
    QString port;
    // An index 0-3 into 1200, 2400, 4800, 9600 baud; none for the settings
    // file's speed.
    std::optional<quint8> baudRate;
    // Capture to PNG: each calculator pixel as scale x scale pixels.
    int scale = 1;
    // Receive and capture give up when nothing has come from the calculator
    // for this long, in seconds; 0 waits for ever.
    int timeoutSeconds = DefaultTimeoutSeconds;
    // Send and receive: the protocol; none for the settings file's.
    std::optional<CliProtocol> protocol;
    // Kermit's block check, 1-3; none for the settings file's.
    std::optional<int> blockCheck;
    // A Kermit send: the name the object gets on the calculator (empty: the
    // file's name without its extension), and whether it goes as a string
    // (the transfer image, binary) instead of source text.
    QString asName;
    bool asString = false;
};

struct CliParse
{
    std::optional<CliOptions> options;
    QString error; // why the arguments cannot be taken, when there are no options
};

inline constexpr int MaxCaptureScale = 16;

// True when the arguments (without the program's name) ask for a mode of
// the command line rather than the editor: any option ("-V", "--send")
// before a lone "--", other than the window system's own options that Qt
// takes for the editor ("-platform NAME", "-style NAME", ...). Everything
// else, "-" too, is the editor's file names.
bool wantsCommandLine(const QStringList &arguments);

// The options of a command line (without the program's name).
CliParse parseCommandLine(const QStringList &arguments);

// What --help prints, and what follows a usage error.
QString usageText();
// What --version prints: the version and the licence.
QString versionText();

// What decides whether the editor can open a window: the window system Qt
// would use ("-platform NAME" on the command line, else QT_QPA_PLATFORM,
// empty for Qt's own choice) and the variables that name a display.
struct DisplayEnvironment
{
    QString platform;
    QString display;        // DISPLAY
    QString waylandDisplay; // WAYLAND_DISPLAY
    QString sessionType;    // XDG_SESSION_TYPE
};

// The display environment of this process for the editor's arguments.
DisplayEnvironment currentDisplayEnvironment(const QStringList &arguments);

// Empty when a window can be tried; otherwise the one line that says why
// not (no display is named for X11 or Wayland), so that the program can end
// with it rather than with Qt's abort.
QString missingDisplayMessage(const DisplayEnvironment &environment);

#endif
