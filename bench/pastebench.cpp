// SPDX-License-Identifier: MIT
// Times a paste of a large text from another program into an editor's text
// control, and the memory it takes: pastebench [megabytes]. Prints the
// milliseconds, the peak resident set in megabytes and the text's size.
#include "calctextedit.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const int megabytes = argc > 1 ? QByteArray(argv[1]).toInt() : 20;
    QString text;
    text.reserve(qsizetype(megabytes) * 1024 * 1024);
    for (qsizetype i = 0; text.size() < qsizetype(megabytes) * 1024 * 1024; ++i)
        text += (i % 64 == 63) ? QLatin1Char('\n') : QLatin1Char('a' + char(i % 26));
    QApplication::clipboard()->setText(text);
    text.clear();

    CalcTextEdit editor;
    QElapsedTimer timer;
    timer.start();
    editor.paste();
    const qint64 elapsed = timer.elapsed();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("paste of %d MB: %lld ms, peak RSS %ld MB, text %lld bytes\n", megabytes,
                static_cast<long long>(elapsed), usage.ru_maxrss / 1024,
                static_cast<long long>(editor.calculatorBytes().size()));
    return 0;
}
