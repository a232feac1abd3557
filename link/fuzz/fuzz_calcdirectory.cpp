// SPDX-License-Identifier: MIT
// The directory reply parser fed any bytes. A model written here reads the
// reply another way, one byte at a time into words, and predicts for every
// line with text what the parser must give: the path of a first line
// "{ ... }" with at most a figure after it, else a variable when the words
// fit, else the raw line; nothing may be lost or invented.
#include "calcdirectory.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool figure(const QByteArray &word, bool point)
{
    int digits = 0;
    int points = 0;
    for (const char c : word) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && point)
            ++points;
        else
            return false;
    }
    return points <= 1 && digits > 0 && !(points == 1 && word.endsWith('.'));
}

struct ModelLine
{
    QByteArray text;
    QList<QByteArray> words;
};

QList<ModelLine> modelLines(const uint8_t *data, size_t size)
{
    QList<ModelLine> lines;
    ModelLine line;
    QByteArray word;
    auto endWord = [&] {
        if (!word.isEmpty())
            line.words.append(word);
        word.clear();
    };
    auto endLine = [&] {
        endWord();
        if (!line.words.isEmpty())
            lines.append(line);
        line = ModelLine{};
    };
    for (size_t i = 0; i < size; ++i) {
        const char c = char(data[i]);
        if (c == '\n' || (c == '\r' && !(i + 1 < size && data[i + 1] == '\n'))) {
            endLine();
            continue;
        }
        if (c == '\r')
            continue;
        line.text += c;
        if (c == ' ' || c == '\t')
            endWord();
        else
            word += c;
    }
    endLine();
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const CalcDirectory directory = parseDirectoryReply(
        QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QList<ModelLine> lines = modelLines(data, size);

    qsizetype next = 0;
    if (!lines.isEmpty()) {
        const QList<QByteArray> &w = lines.first().words;
        const qsizetype close = w.indexOf(QByteArray("}"));
        const bool path = w.first() == "{" && close > 0
            && (close == w.size() - 1 || (close == w.size() - 2 && figure(w.last(), true)));
        check(directory.hasPath == path);
        if (path) {
            check(directory.path == w.mid(1, close - 1));
            check(directory.freeMemory == (close == w.size() - 2 ? w.last() : QByteArray()));
            next = 1;
        }
    } else {
        check(!directory.hasPath);
    }
    check(directory.lines.size() == lines.size() - next);
    for (qsizetype i = 0; i < directory.lines.size(); ++i) {
        const CalcVariable &variable = directory.lines.at(i);
        const QList<QByteArray> &w = lines.at(i + next).words;
        const bool fits = w.size() >= 4 && figure(w.at(1), true) && figure(w.last(), false);
        check(variable.parsed() == fits);
        if (fits) {
            check(variable.raw.isEmpty());
            check(variable.name == w.first() && variable.size == w.at(1) && variable.checksum == w.last());
            check(variable.type == w.mid(2, w.size() - 3).join(' '));
        } else {
            check(variable.raw == lines.at(i + next).text);
            check(variable.name.isEmpty() && variable.type.isEmpty());
        }
    }
    return 0;
}
