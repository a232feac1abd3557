// SPDX-License-Identifier: MIT
// Drives the send dialog for the benchmark script (bench/linkbench.py):
//   sendbench image <text file> <image file>   write the transfer image
//   sendbench send <device> <text file>        send the text as COM1
//   sendbench idle <device> <seconds>          CPU time while waiting
// "send" prints "ready" once the port is open and cleared, then presses
// Send and exits when the transfer has ended (0 after success).

#include "scripteddialogs.h"
#include "sendhp.h"
#include "serialline.h"
#include "statustext.h"
#include "transferimage.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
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

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Calls back when a button becomes enabled again: the end of a transfer.
class EnabledWatch : public QObject
{
public:
    EnabledWatch(QPushButton *button, std::function<void()> ended)
        : m_button(button), m_ended(std::move(ended))
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_button && event->type() == QEvent::EnabledChange && m_button->isEnabled())
            m_ended();
        return false;
    }

private:
    QPushButton *m_button;
    std::function<void()> m_ended;
};

int writeImage(const QString &textPath, const QString &imagePath)
{
    QFile out(imagePath);
    if (!out.open(QIODevice::WriteOnly))
        return 2;
    out.write(BuildTransferImage(readAll(textPath)).bytes);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("image"))
        return writeImage(args.at(2), args.at(3));
    if (args.size() != 4 || (args.at(1) != QLatin1String("send") && args.at(1) != QLatin1String("idle"))) {
        std::fprintf(stderr, "usage: sendbench image|send|idle ...\n");
        return 2;
    }
    const bool idle = args.at(1) == QLatin1String("idle");

    QTemporaryDir programDir;
    ScriptedDialogs dialogs;
    SerialLineSettings settings;
    settings.devices[0] = args.at(2);
    SerialLine port([&settings] { return settings; });
    TSendToHP dialog(port, dialogs, programDir.path() + QLatin1Char('/'));

    bool success = false;
    EnabledWatch watch(dialog.SendButton, [&] {
        success = dialog.StatusLabel->text().startsWith(QLatin1String("Success - "));
        std::printf("status %s\n", qPrintable(dialog.StatusLabel->text()));
        // Close comes back on just after Send does.
        QTimer::singleShot(0, dialog.CloseButton, &QPushButton::click);
    });
    QTimer::singleShot(0, &dialog, [&] {
        if (!port.isOpen())
            return;
        std::printf("ready\n");
        std::fflush(stdout);
        dialog.SendButton->click();
        if (idle) {
            const double before = cpuSeconds();
            QTimer::singleShot(int(args.at(3).toDouble() * 1000), &dialog, [&, before] {
                std::printf("cpu %.4f\n", cpuSeconds() - before);
                std::fflush(stdout);
                dialog.AbortButton->click();
            });
        }
    });
    SendToHP48(dialog, idle ? QByteArray("x") : readAll(args.at(3)), dialogs);
    std::fflush(stdout);
    return success || idle ? 0 : 1;
}
