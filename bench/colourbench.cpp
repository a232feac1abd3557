// SPDX-License-Identifier: MIT
// What RPL colouring costs while typing: colourbench [runs] [keys] [coloured|plain].
// Types keys into an editor's text control holding an RPL program that the
// typing fills to 32,758 bytes, the most a file holds, once with colouring
// and once without, in turns, and prints the time of each and the ratio of
// each pair (coloured / plain), min, median and max.
#include "calcfont.h"
#include "calctextedit.h"
#include "rplhighlighter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A program of the usual mix: delimiters, commands, numbers, names,
// strings and comments, repeated to the size wanted.
QByteArray program(qsizetype bytes)
{
    const QByteArray part = "\xAB \x8D n \xAB @ counts down @\r\n"
                            "  1 n FOR i\r\n"
                            "    i 2 ^ 'X' STO \"step \" i \x8DSTR + DROP\r\n"
                            "    { 1.5 -2 #FFh } \x8DLIST SWAP DUP2 + \r\n"
                            "  NEXT \xBB \xBB\r\n";
    QByteArray text;
    while (text.size() + part.size() <= bytes)
        text += part;
    text += QByteArray(bytes - text.size(), ' ');
    return text;
}

// The keys alone, through the editor's own key handling, each painted
// before the next, as when a person types (its own function, so that a
// profiler can count it alone: valgrind --toggle-collect='*typeInto*').
__attribute__((noinline)) void typeInto(CalcTextEdit &editor, int keys)
{
    const QString typed = QStringLiteral("DUP 1.5 + 'A' STO ");
    for (int i = 0; i < keys; ++i) {
        const QString text(typed.at(i % typed.size()));
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(&editor, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
        QApplication::sendEvent(&editor, &release);
        QApplication::processEvents();
    }
}

double typeKeys(bool colouring, int keys)
{
    CalcTextEdit editor;
    editor.setFont(calculatorFont(12));
    editor.resize(640, 480);
    editor.setCalculatorBytes(program(CalcTextEdit::MaxTextBytes - keys));
    RplHighlighter *highlighter = colouring ? new RplHighlighter(editor.document()) : nullptr;
    editor.show();
    QTextCursor caret = editor.textCursor();
    caret.setPosition(editor.document()->characterCount() / 2);
    editor.setTextCursor(caret);
    editor.centerCursor();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    typeInto(editor, keys);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (editor.textBytes() != CalcTextEdit::MaxTextBytes)
        std::fprintf(stderr, "typed text has %lld bytes\n", static_cast<long long>(editor.textBytes()));
    delete highlighter;
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    registerCalculatorFont();
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 11;
    const int keys = argc > 2 ? QByteArray(argv[2]).toInt() : 400;
    // colourbench runs keys coloured|plain: one side alone, for a profiler.
    if (argc > 3) {
        const bool colouring = QByteArray(argv[3]) == "coloured";
        for (int run = 0; run < runs; ++run)
            std::printf("%s: %.1f ms\n", argv[3], typeKeys(colouring, keys) * 1e3);
        return 0;
    }
    std::vector<double> ratios;
    for (int run = 0; run < runs; ++run) {
        // Each goes first in every other pair.
        const bool colouredFirst = run % 2 == 0;
        const double first = typeKeys(colouredFirst, keys);
        const double second = typeKeys(!colouredFirst, keys);
        const double coloured = colouredFirst ? first : second;
        const double plain = colouredFirst ? second : first;
        ratios.push_back(coloured / plain);
        std::printf("run %2d: coloured %.1f ms, plain %.1f ms, ratio %.3f\n", run + 1, coloured * 1e3,
                    plain * 1e3, coloured / plain);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("typing %d keys into a %lld-byte program, coloured / plain: min %.3f, median %.3f, "
                "max %.3f\n",
                keys, static_cast<long long>(CalcTextEdit::MaxTextBytes), ratios.front(),
                ratios[ratios.size() / 2], ratios.back());
    return 0;
}
