// SPDX-License-Identifier: MIT
// Any bytes as a profile file, checked against a model of the file written
// apart from the product: a byte-order mark for UTF-8 or UTF-16 noted, lines
// ended by CR LF, CR or LF and classified into section headers, keys and
// everything else. Every key the model finds reads back as the model's
// value, also with its names in other case; keys it does not find give the
// default. Each write changes exactly the one line it must (or
// adds the lines of a new key or section) and keeps every other line,
// comments and unknown lines included, byte for byte; the file written is
// the model's file, in the file's own line end and encoding, and reading it
// again gives the model's values.
#include "profile.h"

#include "scratchdir.h"

#include <QFile>
#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        abortWithoutScratch();
}

bool isBlank(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

// A profile file as lines, each known for what it is.
class ProfileModel
{
public:
    explicit ProfileModel(const QByteArray &raw)
    {
        QByteArray content = raw;
        if (content.startsWith("\xEF\xBB\xBF")) {
            m_mark = Mark::Utf8;
            content.remove(0, 3);
        } else if (content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF")) {
            m_mark = content.startsWith("\xFF\xFE") ? Mark::Utf16Little : Mark::Utf16Big;
            QStringDecoder decode(m_mark == Mark::Utf16Little ? QStringDecoder::Utf16LE
                                                              : QStringDecoder::Utf16BE,
                                  QStringDecoder::Flag::Stateless);
            content = QString(decode(content.mid(2))).toUtf8();
        }
        // A line ends at CR LF, a lone CR or a lone LF; the first end found
        // is the file's own.
        m_lineEnd = QByteArrayLiteral("\n");
        bool lineEndKnown = false;
        bool afterCr = false;
        QByteArray line;
        for (const char byte : content) {
            if (afterCr) {
                afterCr = false;
                if (byte == '\n') {
                    if (!lineEndKnown)
                        m_lineEnd = QByteArrayLiteral("\r\n");
                    lineEndKnown = true;
                    continue;
                }
                if (!lineEndKnown)
                    m_lineEnd = QByteArrayLiteral("\r");
                lineEndKnown = true;
            }
            if (byte == '\r' || byte == '\n') {
                addLine(line);
                line.clear();
                if (byte == '\r') {
                    afterCr = true;
                } else {
                    lineEndKnown = true;
                }
                continue;
            }
            line += byte;
        }
        if (afterCr && !lineEndKnown)
            m_lineEnd = QByteArrayLiteral("\r");
        if (!line.isEmpty())
            addLine(line);
    }

    struct Found
    {
        qsizetype section = -1; // the header line
        qsizetype key = -1;     // the key's line
        qsizetype insertAt = -1;
    };

    Found find(const QString &section, const QString &key) const
    {
        Found found;
        qsizetype i = 0;
        while (i < m_lines.size()
               && !(m_lines.at(i).kind == Kind::Section && same(m_lines.at(i).name, section)))
            ++i;
        if (i == m_lines.size())
            return found;
        found.section = i;
        found.insertAt = i + 1;
        for (++i; i < m_lines.size() && m_lines.at(i).kind != Kind::Section; ++i) {
            if (!m_lines.at(i).blank)
                found.insertAt = i + 1;
            if (found.key < 0 && m_lines.at(i).kind == Kind::Key && same(m_lines.at(i).name, key))
                found.key = i;
        }
        return found;
    }

    QString value(const QString &section, const QString &key, const QString &fallback) const
    {
        const Found found = find(section, key);
        const QString text = found.key < 0 ? fallback : m_lines.at(found.key).value;
        return text.left(ProfileFile::MaxStringLength);
    }

    void write(const QString &section, const QString &key, const QString &value)
    {
        const Found found = find(section, key);
        if (found.key >= 0) {
            const QByteArray &old = m_lines.at(found.key).bytes;
            replaceLine(found.key, old.left(old.indexOf('=') + 1) + value.toUtf8());
        } else if (found.section >= 0) {
            insertLine(found.insertAt, key.toUtf8() + '=' + value.toUtf8());
        } else {
            if (!m_lines.isEmpty() && !m_lines.constLast().blank)
                insertLine(m_lines.size(), QByteArray());
            insertLine(m_lines.size(), '[' + section.toUtf8() + ']');
            insertLine(m_lines.size(), key.toUtf8() + '=' + value.toUtf8());
        }
    }

    // The file as written, in the encoding it came in.
    QByteArray file() const
    {
        QByteArray bytes;
        for (const Line &line : m_lines)
            bytes += line.bytes + m_lineEnd;
        switch (m_mark) {
        case Mark::None:
            return bytes;
        case Mark::Utf8:
            return "\xEF\xBB\xBF" + bytes;
        case Mark::Utf16Little:
        case Mark::Utf16Big:
            break;
        }
        const bool little = m_mark == Mark::Utf16Little;
        QStringEncoder encode(little ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                              QStringEncoder::Flag::Stateless);
        return QByteArray(little ? "\xFF\xFE" : "\xFE\xFF")
            + QByteArray(encode(QString::fromUtf8(bytes)));
    }

    // Every section and key name pair with its value, first ones only.
    struct Entry
    {
        QString section;
        QString key;
    };
    QList<Entry> entries() const
    {
        QList<Entry> result;
        QString section;
        bool inSection = false;
        for (const Line &line : m_lines) {
            if (line.kind == Kind::Section) {
                section = line.name;
                inSection = true;
            } else if (line.kind == Kind::Key && inSection && !line.name.isEmpty() && !section.isEmpty()) {
                result.append({section, line.name});
            }
        }
        return result;
    }

private:
    enum class Kind { Other, Section, Key };
    struct Line
    {
        QByteArray bytes;
        Kind kind = Kind::Other;
        bool blank = true;
        QString name;
        QString value;
    };

    static bool same(const QString &a, const QString &b)
    {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }

    static Line classify(const QByteArray &bytes)
    {
        Line line;
        line.bytes = bytes;
        qsizetype first = 0;
        qsizetype last = bytes.size() - 1;
        while (first <= last && isBlank(bytes.at(first)))
            ++first;
        while (last >= first && isBlank(bytes.at(last)))
            --last;
        line.blank = first > last;
        if (line.blank)
            return line;
        if (last > first && bytes.at(first) == '[' && bytes.at(last) == ']') {
            line.kind = Kind::Section;
            line.name = QString::fromUtf8(bytes.mid(first + 1, last - first - 1)).trimmed();
            return line;
        }
        const qsizetype equals = bytes.indexOf('=');
        if (equals > 0 && bytes.at(first) != ';') {
            line.kind = Kind::Key;
            line.name = QString::fromUtf8(bytes.left(equals)).trimmed();
            line.value = QString::fromUtf8(bytes.mid(equals + 1)).trimmed();
        }
        return line;
    }

    void addLine(const QByteArray &bytes) { m_lines.append(classify(bytes)); }

    void replaceLine(qsizetype at, const QByteArray &bytes) { m_lines[at] = classify(bytes); }
    void insertLine(qsizetype at, const QByteArray &bytes) { m_lines.insert(at, classify(bytes)); }

    enum class Mark { None, Utf8, Utf16Little, Utf16Big };

    QList<Line> m_lines;
    QByteArray m_lineEnd;
    Mark m_mark = Mark::None;
};

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    check(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

bool isAscii(const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() >= 0x80)
            return false;
    }
    return true;
}

void checkReads(const ProfileFile &profile, const ProfileModel &model)
{
    const QString fallback = QStringLiteral("\x01none");
    const QList<ProfileModel::Entry> entries = model.entries();
    for (qsizetype i = 0; i < entries.size() && i < 64; ++i) {
        const ProfileModel::Entry &entry = entries.at(i);
        const QString expected = model.value(entry.section, entry.key, fallback);
        check(profile.readString(entry.section, entry.key, fallback) == expected);
        if (isAscii(entry.section) && isAscii(entry.key)) {
            check(profile.readString(entry.section.toUpper(), entry.key.toLower(), fallback) == expected);
            check(profile.readString(entry.section.toLower(), entry.key.toUpper(), fallback) == expected);
        }
        profile.readInteger(entry.section, entry.key, 7);
        profile.readBool(entry.section, entry.key, true);
    }
    check(profile.readString(QStringLiteral("No such section"), QStringLiteral("key"), fallback)
          == model.value(QStringLiteral("No such section"), QStringLiteral("key"), fallback));
}

void writeBoth(ProfileFile &profile, ProfileModel &model, const QString &section, const QString &key,
               const QString &value)
{
    check(profile.writeString(section, key, value).isOk());
    model.write(section, key, value);
    check(fileContents(profile.path()) == model.file());
    check(profile.readString(section, key, QString()) == model.value(section, key, QString()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = scratchPath(QStringLiteral("profile.ini"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(content) == content.size());
    }
    ProfileModel model(content);
    ProfileFile profile(path);
    checkReads(profile, model);

    // Rewrite a few keys the file has, then add a key to a section it has
    // and one to a section of its own.
    const QList<ProfileModel::Entry> entries = model.entries();
    for (qsizetype i = 0; i < entries.size() && i < 4; ++i)
        writeBoth(profile, model, entries.at(i).section, entries.at(i).key, QStringLiteral("w%1").arg(i));
    if (!entries.isEmpty())
        writeBoth(profile, model, entries.first().section, QStringLiteral("FuzzKey"),
                  QStringLiteral("-42"));
    writeBoth(profile, model, QStringLiteral("FuzzSection"), QStringLiteral("FuzzKey"),
              QStringLiteral("1"));

    checkReads(ProfileFile(path), model);
    QFile::remove(path);
    return 0;
}
