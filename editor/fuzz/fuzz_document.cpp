// SPDX-License-Identifier: MIT
// Any bytes as a calculator text file. The reading rule must give what a
// reader taking one byte at a time gives (a model written apart from the
// product); reading the file gives that text up to 32,758 bytes and refuses
// longer files; a text written and read again comes back unchanged; and a
// file opened as calculator text from the ASCII transfer form, saved in that
// form and opened again, gives the same text under the same header.
#include "document.h"

#include "scratchdir.h"

#include <QFile>

#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        abortWithoutScratch();
}

// The reading rule as a machine fed one byte at a time. A CR and a 236 are
// held back until the next byte shows what they are: CR LF and a lone CR
// are one line break, 236 LF is dropped whole, a lone 236 stays. A NUL ends
// the text.
class ReadingRuleModel
{
public:
    // False once the text has ended.
    bool feed(quint8 byte)
    {
        if (byte == 0) {
            finish();
            return false;
        }
        switch (m_held) {
        case Held::Cr:
            m_held = Held::Nothing;
            m_text += "\r\n";
            if (byte == '\n')
                return true;
            break;
        case Held::Byte236:
            m_held = Held::Nothing;
            if (byte == '\n')
                return true;
            m_text += char(236);
            break;
        case Held::Nothing:
            break;
        }
        if (byte == '\r')
            m_held = Held::Cr;
        else if (byte == 236)
            m_held = Held::Byte236;
        else if (byte == '\n')
            m_text += "\r\n";
        else
            m_text += char(byte);
        return true;
    }

    QByteArray finish()
    {
        if (m_held == Held::Cr)
            m_text += "\r\n";
        else if (m_held == Held::Byte236)
            m_text += char(236);
        m_held = Held::Nothing;
        return m_text;
    }

private:
    enum class Held { Nothing, Cr, Byte236 };
    Held m_held = Held::Nothing;
    QByteArray m_text;
};

QByteArray modelText(const uint8_t *data, size_t size)
{
    ReadingRuleModel model;
    size_t i = 0;
    while (i < size && model.feed(data[i]))
        ++i;
    return model.finish();
}

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(bytes) == bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray expected = modelText(data, size);
    const QByteArray text = normalizeDocumentBytes(raw);
    check(text == expected);
    check(normalizeDocumentBytes(text) == text);

    // The file as it came: read whole up to the limit, refused beyond it.
    const QString path = scratchPath(QStringLiteral("document.hp"));
    writeRaw(path, raw);
    const DocumentReadResult opened = readDocument(path);
    if (raw.size() <= MaxDocumentBytes) {
        check(opened.status.isOk() && opened.text == expected);
    } else {
        check(!opened.status.isOk() && opened.text.isEmpty());
        check(opened.status.errorText() == QLatin1String("Text greater than 32K"));
    }

    // The file in ASCII form: saved in its form and opened again.
    const OpenedDocument asText = openDocument(path, AsciiFiles::AsText);
    check(asText.read.status.isOk()
          || (asText.read.text.isEmpty()
              && asText.read.status.errorText() == QLatin1String("Text greater than 32K")));
    if (!startsWithAsciiHeader(raw))
        check(!asText.layout && asText.read.status.isOk() == opened.status.isOk());
    if (asText.layout) {
        check(asText.read.status.isOk() && asText.header && asText.note.isEmpty());
        check(asText.read.text.size() <= MaxDocumentBytes);
        const QByteArray saved = asciiFileBytes(asText.read.text, *asText.header, *asText.layout);
        if (saved.size() <= MaxAsciiFileBytes) {
            writeRaw(path, saved);
            const OpenedDocument again = openDocument(path, AsciiFiles::AsText);
            check(again.read.status.isOk() && again.layout && again.header);
            check(again.read.text == asText.read.text);
            check(again.header->fields == asText.header->fields);
            check(again.layout->byteOrderMark == asText.layout->byteOrderMark);
        }
    }

    // The text saved and opened again.
    check(writeDocument(path, text).isOk());
    check(QFile(path).size() == text.size());
    const DocumentReadResult reread = readDocument(path);
    check(reread.status.isOk() == (text.size() <= MaxDocumentBytes));
    if (reread.status.isOk())
        check(reread.text == text);
    QFile::remove(path);
    return 0;
}
