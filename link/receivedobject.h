// SPDX-License-Identifier: MIT
#ifndef TARVIK_RECEIVEDOBJECT_H
#define TARVIK_RECEIVEDOBJECT_H

#include "document.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// What came from the calculator, read as its binary object file: the
// "HPHP48-" header with the ROM's letter, then one object in nibbles, low
// nibble first, starting with its five-nibble prolog. A string's prolog is
// followed by a five-nibble length (2 per character plus the field's own 5)
// and its characters; XModem padding may follow the object.

inline constexpr int ReceivedHeaderBytes = 8;
inline constexpr quint32 StringProlog = 0x02A2C;

struct ReceivedObject
{
    qint64 size = 0;        // bytes received, padding included
    bool hasHeader = false; // starts with "HPHP48-" and a letter
    QByteArray header;      // those 8 bytes
    bool hasProlog = false; // the header is followed by a prolog
    quint32 prolog = 0;
    QString typeName;      // the object's type by its prolog; empty when unknown
    bool isString = false; // a string whose characters are all there
    QByteArray text;       // the string's characters, exactly its length (LF line ends)
    // The header or the string's length says that bytes are missing: a
    // header without a whole prolog, a string cut inside its length field
    // or whose length reaches past the data.
    bool incomplete = false;
};

// Reads the header, the prolog and, for a string, its length and text.
ReceivedObject decodeReceivedObject(QByteArrayView bytes);

// A phrase for the user, for example
// `a list (header "HPHP48-R", 640 bytes)`.
QString describeReceivedObject(const ReceivedObject &object);

// The string's text as an editor window takes it: exactly its bytes, each
// LF as a line break (CR LF), so that sending the window gives the
// calculator the same string. Fails, saying why, when the window could not
// hold the bytes faithfully: a NUL, a CR (the editor keeps no CR of its
// own, and sending drops them), or more than 32,758 bytes once the line
// ends are CR LF ("Text greater than 32K").
DocumentReadResult receivedEditorText(const ReceivedObject &object);

// Whether the data is text in the calculator's ASCII transfer form, as it
// sends in ASCII mode: "%%HP:" at the start, no binary header.
bool isAsciiTransferForm(QByteArrayView bytes);

// What the editor does with a received object: a string, or text in the
// ASCII transfer form (without the XModem padding, SUB bytes, at its end,
// translated from the form), opens in a new window; anything else, and a
// text the window cannot hold, is offered for saving exactly as received.
struct ReceivedOpening
{
    bool opensWindow = false;
    QByteArray text;  // the window's calculator bytes, CR LF line ends
    QString status;   // what the frame's status line says of the window; may be empty
    QString question; // the offer to save: what came, why no window, "Save it to a file?"
};
ReceivedOpening receivedOpening(QByteArrayView bytes);

#endif
