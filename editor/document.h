// SPDX-License-Identifier: MIT
#ifndef TARVIK_DOCUMENT_H
#define TARVIK_DOCUMENT_H

#include "asciitransfer.h"
#include "safefile.h"
#include "status.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Calculator text files: plain 8-bit text, never translated; and files in
// the calculator's ASCII transfer form, read as calculator text and written
// back in that form.

// The largest text an editor window takes, in bytes.
inline constexpr qint64 MaxDocumentBytes = 32758;
// The largest file in ASCII transfer form that is read: "\ddd" writes a
// byte in four, and the header line comes on top.
inline constexpr qint64 MaxAsciiFileBytes = 5 * MaxDocumentBytes;

// How a file in ASCII transfer form stood on disk beside its header, so
// that it is written back alike.
struct AsciiFileLayout
{
    bool byteOrderMark = false;                     // a UTF-8 byte-order mark before "%%HP:"
    QByteArray lineEnd = QByteArrayLiteral("\r\n"); // the file's first line end
};

// The reading rule applied to a file's bytes: everything from the first NUL
// on is dropped, the byte 236 directly followed by LF is dropped with that
// LF, and every line break (LF, CR or CR LF) becomes CR LF.
QByteArray normalizeDocumentBytes(const QByteArray &raw);

struct DocumentReadResult
{
    QByteArray text; // calculator bytes, CR LF line ends
    Status status = Status::ok();
};

// Reads a whole file by the reading rule. Fails with "Cannot open file <name>"
// (also, without waiting, for what is not a regular file: a FIFO, a device)
// or "Text greater than 32K".
DocumentReadResult readDocument(const QString &fileName);

struct OpenedDocument
{
    DocumentReadResult read;
    // Set for a file read from the ASCII transfer form.
    std::optional<AsciiHeader> header;
    std::optional<AsciiFileLayout> layout;
    // The file opened, but not as its form asked: why, for the user.
    QString note;
};

enum class AsciiFiles {
    AsText,     // a file starting with a "%%HP:" header is translated
    AsTheyStand // every file is read as plain calculator text
};

// Reads a file for an editor window, as readDocument does. With
// AsciiFiles::AsText, a file whose first line is a "%%HP:" header (after an
// optional UTF-8 byte-order mark) is translated from the ASCII transfer form,
// and the limit holds for the translated text; one that cannot be translated
// opens as it stands, with a note, when it is short enough.
OpenedDocument openDocument(const QString &fileName, AsciiFiles asciiFiles);

// The bytes of a file in ASCII transfer form: the text translated under the
// header, with the layout's line ends and byte-order mark.
QByteArray asciiFileBytes(const QByteArray &text, const AsciiHeader &header,
                          const AsciiFileLayout &layout);

// Writes exactly the given bytes. The old file stays whole unless the new
// one was written completely; fails with "Cannot create file <name>". With
// the identity of the file as it was opened, a file in a folder others may
// write to is not replaced once its name stands for another file (see
// replaceOpenedFile); the text then says so after a colon.
Status writeDocument(const QString &fileName, const QByteArray &text,
                     const FileIdentity &opened = FileIdentity());

#endif
