// SPDX-License-Identifier: MIT
#ifndef TARVIK_RECEIVECOMMAND_H
#define TARVIK_RECEIVECOMMAND_H

#include <QByteArray>
#include <QString>

class DocumentCommands;
class TKermitReceiveFromHP;
class TReceiveFromHP;
class UserDialogs;

// What to do with a received object: a string's text, or text in the
// calculator's ASCII transfer form translated from it, opens in a new
// editor window ("New File", modified; the status line tells of a
// translation); anything else, and a text a window cannot hold faithfully,
// is described to the user and offered for saving, byte for byte, in a file
// chosen in the save dialog (starting in saveDirectory); a save that fails
// is told and the dialog offered again, so that only the user's Cancel or
// No drops the object.
// A Kermit file comes with its calculator name: the save dialog offers it
// with the extension ".hp", made safe for the disk, and the offer says so.
void openReceivedObject(const QByteArray &bytes, DocumentCommands &documents, UserDialogs &dialogs,
                        const QString &saveDirectory, const QByteArray &calculatorName = {});

// The command "Receive from HP": shows the dialog modally and, after a
// successful transfer, opens what came as above.
void ReceiveFromHP48(TReceiveFromHP &dialog, DocumentCommands &documents, UserDialogs &dialogs,
                     const QString &saveDirectory);

// The command "Receive from HP" with Kermit: shows the dialog modally and
// then handles, as above, every file that arrived whole, in order.
void KermitReceiveFromHP48(TKermitReceiveFromHP &dialog, DocumentCommands &documents,
                           UserDialogs &dialogs, const QString &saveDirectory);

#endif
