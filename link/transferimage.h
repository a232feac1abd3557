// SPDX-License-Identifier: MIT
#ifndef TARVIK_TRANSFERIMAGE_H
#define TARVIK_TRANSFERIMAGE_H

#include "status.h"

#include <QByteArray>
#include <QString>

// The file the editor's text travels through on its way to the calculator,
// in a folder of the run's own (see PrivateFolder).
inline constexpr const char *TransferFileName = "temphp.$$$";
inline constexpr int TransferBlockBytes = 128;

// A calculator binary object file holding one string: the "HPHP48-P"
// header, the string's prolog and length, the text with LF line ends,
// zero-padded to whole XModem blocks.
struct TransferImage
{
    QByteArray bytes;       // ImageSize bytes, a multiple of 128
    quint32 BlockCount = 0; // ImageSize / 128
};

// The longest text one string can hold: its length field is five nibbles,
// and 2 * 524,285 + 5 is 0xFFFFF.
inline constexpr qint64 MaxTransferTextBytes = 524285;

// Whether the text (CRs do not count) fits one string; a longer one fails
// with "Text too long to send: <n> characters, at most 524285".
Status checkTransferText(const QByteArray &fileBytes);

// Builds the image from the transfer file's bytes: every CR is dropped, all
// other bytes pass unchanged. A text that checkTransferText refuses gives an
// empty image without blocks, never one whose length field has wrapped.
TransferImage BuildTransferImage(const QByteArray &fileBytes);

// The transfer folder (ending in a separator) followed by the file's name.
QString transferFilePath(const QString &folder);

// Writes the calculator text (CR LF line ends) to the transfer file in
// folder, a new file readable by the user alone: one that a killed run left
// there is removed first, and anything else there (a link, a file of
// someone else's) makes it fail. Fails with "Cannot create file <path>", or
// with the text of checkTransferText, writing nothing, for a text too long.
Status WriteTransferFile(const QString &folder, const QByteArray &text);

// The image of the transfer file as it is now; a file that cannot be read
// counts as empty.
TransferImage readTransferImage(const QString &folder);

// Removes the transfer file; a missing file is no failure.
void DeleteTransferFile(const QString &folder);

#endif
