// SPDX-License-Identifier: MIT
#include "document.h"

#include "editortexts.h"
#include "platformtexts.h"
#include "safefile.h"

#include <QFile>

QByteArray normalizeDocumentBytes(const QByteArray &raw)
{
    const qsizetype nul = raw.indexOf('\0');
    const QByteArray bytes = nul >= 0 ? raw.left(nul) : raw;
    QByteArray text;
    text.reserve(bytes.size() + bytes.size() / 8);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char byte = bytes.at(i);
        const bool lfFollows = i + 1 < bytes.size() && bytes.at(i + 1) == '\n';
        if (quint8(byte) == 236 && lfFollows) {
            ++i;
        } else if (byte == '\r') {
            text += "\r\n";
            if (lfFollows)
                ++i;
        } else if (byte == '\n') {
            text += "\r\n";
        } else {
            text += byte;
        }
    }
    return text;
}

namespace {

OpenedDocument failed(const QString &text)
{
    OpenedDocument result;
    result.read.status = Status::failure(text);
    return result;
}

OpenedDocument tooLong()
{
    return failed(EditorTexts::textTooLarge());
}

// The first line end of the bytes as it stands; CR LF when there is none.
QByteArray firstLineEnd(const QByteArray &raw)
{
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) == '\n')
            return QByteArrayLiteral("\n");
        if (raw.at(i) == '\r')
            return raw.mid(i + 1, 1) == "\n" ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\r");
    }
    return QByteArrayLiteral("\r\n");
}

} // namespace

DocumentReadResult readDocument(const QString &fileName)
{
    return openDocument(fileName, AsciiFiles::AsTheyStand).read;
}

OpenedDocument openDocument(const QString &fileName, AsciiFiles asciiFiles)
{
    // Only a regular file: a FIFO would block until a writer came, a device
    // never ends.
    QFile file;
    if (!openRegularFileForReading(file, fileName))
        return failed(EditorTexts::cannotOpenFile(fileName));
    const qint64 limit = asciiFiles == AsciiFiles::AsText ? MaxAsciiFileBytes : MaxDocumentBytes;
    if (file.size() > limit)
        return tooLong();
    // Read one byte past the limit: a file may grow between size() and read.
    const QByteArray raw = file.read(limit + 1);
    if (raw.size() > limit)
        return tooLong();
    if (file.error() != QFile::NoError)
        return failed(EditorTexts::cannotOpenFile(fileName));

    OpenedDocument result;
    if (asciiFiles == AsciiFiles::AsText && startsWithAsciiHeader(raw)) {
        const AsciiTranslation translated = translateFromAscii(normalizeDocumentBytes(raw));
        if (translated.status.isOk()) {
            if (translated.text.size() > MaxDocumentBytes)
                return tooLong();
            result.read.text = translated.text;
            result.header = translated.header;
            result.layout = AsciiFileLayout{raw.startsWith(Utf8ByteOrderMark), firstLineEnd(raw)};
            return result;
        }
        result.note = EditorTexts::openedAsItStands(fileName, translated.status.errorText());
    }
    if (raw.size() > MaxDocumentBytes)
        return tooLong();
    result.read.text = normalizeDocumentBytes(raw);
    return result;
}

QByteArray asciiFileBytes(const QByteArray &text, const AsciiHeader &header, const AsciiFileLayout &layout)
{
    QByteArray bytes = translateToAscii(text, header);
    // The reading rule drops 236 directly followed by LF: a text with one
    // before a line end keeps CR LF.
    const bool lineFeedDrops236 = layout.lineEnd == "\n" && bytes.contains("\xEC\r\n");
    if (layout.lineEnd != "\r\n" && !lineFeedDrops236)
        bytes.replace("\r\n", layout.lineEnd);
    if (layout.byteOrderMark)
        bytes.prepend(Utf8ByteOrderMark);
    return bytes;
}

Status writeDocument(const QString &fileName, const QByteArray &text, const FileIdentity &opened)
{
    const Status written = replaceOpenedFile(fileName, text, opened);
    if (written.isOk())
        return written;
    const QString cannot = PlatformTexts::cannotCreateFile(fileName);
    return Status::failure(
        written.errorText().isEmpty() ? cannot : cannot + QStringLiteral(": ") + written.errorText());
}
