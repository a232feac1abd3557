// Any bytes as a shortcut file: loading never fails, every entry holds at
// most 20 characters, the file written is exactly 1512 bytes, and the table
// written and loaded again is the same table.
#include "shortcuttable.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool sameTable(const ShortCutTable &a, const ShortCutTable &b)
{
    for (int n = 1; n <= ShortCutCount; ++n) {
        if (a.entry(n) != b.entry(n))
            return false;
    }
    return true;
}

// A program directory of this process's own, ending in a separator.
const QString &programDir()
{
    static const QString dir = [] {
        const QString path = QDir::tempPath() + QStringLiteral("/fuzz_shortcuttable_%1/").arg(getpid());
        QDir().mkpath(path);
        return path;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ShortCutTable table = ShortCutTable::fromFileBytes(bytes);
    for (int n = 1; n <= ShortCutCount; ++n)
        check(table.entry(n).size() <= ShortCutTable::MaxTextLength);
    const QByteArray written = table.toFileBytes();
    check(written.size() == ShortCutTable::FileSize);
    check(sameTable(ShortCutTable::fromFileBytes(written), table));
    check(ShortCutTable::fromFileBytes(written).toFileBytes() == written);

    // The same through the file in the program directory.
    QFile file(shortCutFilePath(programDir()));
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(bytes) == bytes.size());
    file.close();
    ShortCutTable loaded;
    loaded.LoadShortCuts(programDir());
    check(sameTable(loaded, table));
    loaded.SaveShortCuts(programDir());
    ShortCutTable reloaded;
    reloaded.LoadShortCuts(programDir());
    check(sameTable(reloaded, table));
    check(QFile(shortCutFilePath(programDir())).size() == ShortCutTable::FileSize);
    return 0;
}
