// SPDX-License-Identifier: MIT
#ifndef TARVIK_CLIRUN_H
#define TARVIK_CLIRUN_H

#include "capturepoll.h"
#include "cli.h"
#include "xmodem.h"

#include <QObject>
#include <QString>

#include <memory>

class QIODevice;

// Where a run of the command line writes besides the serial line.
struct CliConsole
{
    QIODevice *out = nullptr; // standard output: a received text
    QIODevice *err = nullptr; // standard error: progress and messages
    bool progressBar = false; // err is a terminal: one line redrawn in place
    // The folder of a send's transfer file, ending in a separator: one of
    // the run's own (PrivateFolder).
    QString transferFolder;
};

// The clocks of the line, in milliseconds: the sender's and receiver's tick
// (their time-outs count these) and the capture's poll (--timeout counts
// these).
struct CliTiming
{
    int tickMilliseconds = TickMilliseconds;
    int pollMilliseconds = CaptureTickMilliseconds;
};

// One run of a transfer mode (send, receive, capture) on the serial line,
// with the program's own sender and screen-print decoder. The settings file
// of programDir names the port and speed unless the options do.
class CliRun : public QObject
{
    Q_OBJECT
public:
    CliRun(const CliOptions &options, const QString &programDir, const CliConsole &console,
           const CliTiming &timing = CliTiming());
    ~CliRun() override;

    // Runs the mode to its end in an event loop of its own; the exit status
    // (ExitSuccess or ExitFailure).
    int exec();
    // Ctrl+C: a transfer under way is cancelled (the peer gets CAN), the
    // transfer file removed, and exec returns ExitFailure.
    void interrupt();

signals:
    // The line is open and cleared: the peer may start.
    void lineOpened();

private:
    class Mode;
    class SendMode;
    class ReceiveMode;
    class CaptureMode;
    class KermitMode;
    class ServerMode;

    std::unique_ptr<Mode> m_mode;
};

// The whole command line for main: parses the arguments (without the
// program's name), runs the mode under a QCoreApplication on standard output
// and standard error, with Ctrl+C as interrupt; the exit status.
int runCommandLine(int &argc, char **argv);

#endif
