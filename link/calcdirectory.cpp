// SPDX-License-Identifier: MIT
#include "calcdirectory.h"

namespace {

bool isSeparator(char c)
{
    return c == ' ' || c == '\t';
}

QList<QByteArray> fields(QByteArrayView line)
{
    QList<QByteArray> result;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSeparator(line[i]))
            ++i;
        const qsizetype start = i;
        while (i < line.size() && !isSeparator(line[i]))
            ++i;
        if (i > start)
            result.append(line.sliced(start, i - start).toByteArray());
    }
    return result;
}

bool isDigits(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// A size or a free memory figure: digits with at most one decimal point
// (the calculator counts in nibbles, so halves appear).
bool isByteCount(QByteArrayView text)
{
    const qsizetype point = text.indexOf('.');
    if (point < 0)
        return isDigits(text);
    const QByteArrayView whole = text.first(point);
    const QByteArrayView part = text.sliced(point + 1);
    return (whole.isEmpty() || isDigits(whole)) && isDigits(part);
}

bool readPath(QByteArrayView line, CalcDirectory &directory)
{
    const QList<QByteArray> words = fields(line);
    if (words.isEmpty() || words.first() != "{")
        return false;
    const qsizetype close = words.indexOf(QByteArray("}"));
    if (close < 0 || close < words.size() - 2)
        return false;
    if (close == words.size() - 2 && !isByteCount(words.last()))
        return false;
    directory.hasPath = true;
    directory.path = words.mid(1, close - 1);
    if (close == words.size() - 2)
        directory.freeMemory = words.last();
    return true;
}

CalcVariable readVariable(QByteArrayView line)
{
    CalcVariable variable;
    const QList<QByteArray> words = fields(line);
    if (words.size() < 4 || !isByteCount(words.at(1)) || !isDigits(words.last())) {
        variable.raw = line.toByteArray();
        return variable;
    }
    variable.name = words.first();
    variable.size = words.at(1);
    variable.type = words.mid(2, words.size() - 3).join(' ');
    variable.checksum = words.last();
    return variable;
}

} // namespace

CalcDirectory parseDirectoryReply(QByteArrayView reply)
{
    CalcDirectory directory;
    bool first = true;
    qsizetype start = 0;
    while (start < reply.size()) {
        qsizetype end = start;
        while (end < reply.size() && reply[end] != '\r' && reply[end] != '\n')
            ++end;
        const QByteArrayView line = reply.sliced(start, end - start);
        start = end + 1;
        if (end + 1 < reply.size() && reply[end] == '\r' && reply[end + 1] == '\n')
            ++start;
        if (fields(line).isEmpty())
            continue;
        const bool path = first && readPath(line, directory);
        first = false;
        if (!path)
            directory.lines.append(readVariable(line));
    }
    return directory;
}

QByteArray directoryPathText(const CalcDirectory &directory)
{
    QByteArray text("{ ");
    for (const QByteArray &name : directory.path)
        text += name + ' ';
    return text + '}';
}
