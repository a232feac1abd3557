// SPDX-License-Identifier: MIT
// Any bytes as a shortcut file. The table read must hold what a reader of
// the records one byte at a time finds (a model written apart from the
// product): each 21-byte record a length byte, cut to 20, then the text,
// characters missing at the end of the file counting as zero, bytes beyond
// 1512 ignored. The file written is the model's 1512 bytes, and the table
// written and loaded again is the same table.
#include "shortcuttable.h"

#include "scratchdir.h"

#include <QFile>

#include <array>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        abortWithoutScratch();
}

constexpr int Records = 72;
constexpr int RecordBytes = 21;
constexpr int LongestText = 20;

// The texts the records hold, read byte by byte: the first byte of a record
// opens its text at its length, the next ones fill it in order.
std::array<QByteArray, Records> modelEntries(const QByteArray &bytes)
{
    std::array<QByteArray, Records> entries;
    const qsizetype end = qMin<qsizetype>(bytes.size(), Records * RecordBytes);
    for (qsizetype at = 0; at < end; ++at) {
        const auto byte = quint8(bytes.at(at));
        QByteArray &text = entries[std::size_t(at / RecordBytes)];
        const int place = int(at % RecordBytes);
        if (place == 0)
            text = QByteArray(byte > LongestText ? LongestText : byte, '\0');
        else if (place <= text.size())
            text[place - 1] = char(byte);
    }
    return entries;
}

// The file of a table: every record its length byte, its text, then zeros.
QByteArray modelFile(const std::array<QByteArray, Records> &entries)
{
    QByteArray file;
    for (const QByteArray &text : entries) {
        QByteArray record(RecordBytes, '\0');
        record[0] = char(text.size());
        for (qsizetype i = 0; i < text.size(); ++i)
            record[i + 1] = text.at(i);
        file += record;
    }
    return file;
}

void checkTable(const ShortCutTable &table, const std::array<QByteArray, Records> &entries)
{
    for (int n = 1; n <= Records; ++n)
        check(table.entry(n) == entries[std::size_t(n - 1)]);
    check(table.entry(0).isEmpty() && table.entry(Records + 1).isEmpty());
}

// A program directory of this process's own, ending in a separator.
QString programDir()
{
    return scratchDirectory() + QLatin1Char('/');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::array<QByteArray, Records> entries = modelEntries(bytes);
    const ShortCutTable table = ShortCutTable::fromFileBytes(bytes);
    checkTable(table, entries);
    const QByteArray written = table.toFileBytes();
    check(written == modelFile(entries));
    checkTable(ShortCutTable::fromFileBytes(written), entries);

    // The same through the file in the program directory.
    const QString path = shortCutFilePath(programDir());
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(bytes) == bytes.size());
    }
    ShortCutTable loaded;
    loaded.LoadShortCuts(programDir());
    checkTable(loaded, entries);
    (void)loaded.SaveShortCuts(programDir());
    {
        QFile file(path);
        check(file.open(QIODevice::ReadOnly));
        check(file.readAll() == modelFile(entries));
    }
    ShortCutTable reloaded;
    reloaded.LoadShortCuts(programDir());
    checkTable(reloaded, entries);
    QFile::remove(path);
    return 0;
}
