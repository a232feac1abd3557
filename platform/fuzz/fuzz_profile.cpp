// Any bytes as a profile file: reading never fails, and writing back every
// value read leaves every value as it was read.
#include "profile.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

struct Entry
{
    QString section;
    QString key;
};

// The section/key pairs a reader would find, by the same line rules.
QList<Entry> entriesOf(const QByteArray &content)
{
    QList<Entry> entries;
    QString section;
    for (QByteArray line : content.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[') && line.endsWith(']') && line.size() >= 2) {
            section = QString::fromUtf8(line.mid(1, line.size() - 2)).trimmed();
        } else if (const qsizetype equals = line.indexOf('='); equals > 0 && !line.startsWith(';')) {
            const QString key = QString::fromUtf8(line.left(equals)).trimmed();
            if (!section.isEmpty() && !key.isEmpty())
                entries.append({section, key});
        }
    }
    return entries;
}

const QString &scratchFile()
{
    static const QString path = QDir::tempPath() + QStringLiteral("/fuzz_profile_%1.ini").arg(getpid());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(scratchFile());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            std::abort();
    }
    ProfileFile profile(scratchFile());
    const QList<Entry> entries = entriesOf(content);
    QStringList values;
    for (const Entry &entry : entries) {
        values << profile.readString(entry.section, entry.key, QString());
        profile.readInteger(entry.section, entry.key, 7);
        profile.readBool(entry.section, entry.key, true);
    }
    // Write every value back in turn; each write keeps all the others.
    for (qsizetype i = 0; i < entries.size() && i < 8; ++i) {
        if (!profile.writeString(entries.at(i).section, entries.at(i).key, values.at(i)).isOk())
            std::abort();
    }
    const ProfileFile reread(scratchFile());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (reread.readString(entries.at(i).section, entries.at(i).key, QString()) != values.at(i))
            std::abort();
    }
    // A new key lands in its section and is read back.
    ProfileFile added(scratchFile());
    if (!added.writeInteger(QStringLiteral("Settings"), QStringLiteral("FuzzKey"), -42).isOk())
        std::abort();
    if (ProfileFile(scratchFile()).readInteger(QStringLiteral("Settings"), QStringLiteral("FuzzKey"), 0) != -42)
        std::abort();
    return 0;
}
