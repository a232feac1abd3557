// SPDX-License-Identifier: MIT
// Measures the receive dialog on a pseudo-terminal of its own:
//   recvbench idle <seconds>   CPU time while the dialog waits for the
//                              first block (nobody sends)
//   recvbench sx <blocks>      lrzsz sx sends an image of that many blocks;
//                              the time from the dialog's opening to EOT
//                              ACKed, and the CPU time it took
// The figures go to standard output, one "name value" a line.

#include "ptypair.h"
#include "recvhp.h"
#include "scripteddialogs.h"
#include "serialline.h"
#include "transferimage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args.at(1) != QLatin1String("idle") && args.at(1) != QLatin1String("sx"))) {
        std::fprintf(stderr, "usage: recvbench idle <seconds> | recvbench sx <blocks>\n");
        return 2;
    }
    const bool idle = args.at(1) == QLatin1String("idle");

    PtyPair pty;
    ScriptedDialogs dialogs;
    SerialLineSettings settings;
    settings.devices[0] = pty.slavePath();
    SerialLine port([&settings] { return settings; });
    TReceiveFromHP dialog(port, dialogs);

    QTemporaryDir sxDir;
    QProcess sx;
    if (!idle) {
        const int blocks = args.at(2).toInt();
        QFile image(sxDir.filePath(QStringLiteral("image.hp")));
        if (blocks < 1 || !image.open(QIODevice::WriteOnly))
            return 2;
        image.write(BuildTransferImage(QByteArray(blocks * 128 - 14, 'x')).bytes);
        image.close();
        sx.setWorkingDirectory(sxDir.path());
        QObject::connect(&pty, &PtyPair::received, &sx, [&] { sx.write(pty.takeReceived()); });
        QObject::connect(&sx, &QProcess::readyReadStandardOutput, &sx,
                         [&] { pty.write(sx.readAllStandardOutput()); });
        sx.start(QStringLiteral("sx"),
                 {QStringLiteral("-b"), QStringLiteral("-q"), QStringLiteral("image.hp")});
        if (!sx.waitForStarted(5000))
            return 2;
    } else {
        // The NAKs that nobody answers.
        QObject::connect(&pty, &PtyPair::received, &pty, [&] { pty.takeReceived(); });
    }

    QElapsedTimer clock;
    double cpuBefore = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &dialog, [&] {
        if (dialog.xmodem().finished())
            dialog.CloseButton->click();
    });
    QTimer::singleShot(0, &dialog, [&] {
        clock.start();
        cpuBefore = cpuSeconds();
        if (idle)
            QTimer::singleShot(int(args.at(2).toDouble() * 1000), &dialog,
                               [&] { dialog.CloseButton->click(); });
        else
            watch.start(1);
    });
    dialog.exec();
    const double cpu = cpuSeconds() - cpuBefore;
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    std::printf("wall %.4f\ncpu %.4f\ncore %.3f%%\n", wall, cpu, 100.0 * cpu / wall);
    if (!idle) {
        std::printf("blocks %u\nstatus %s\n", dialog.xmodem().blockCount(),
                    dialog.xmodem().state() == XModemReceiveState::Received ? "received" : "failed");
        sx.waitForFinished(5000);
    }
    return 0;
}
