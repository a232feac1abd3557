// SPDX-License-Identifier: MIT
#include "receivecommand.h"

#include "calctextedit.h"
#include "childfrm.h"
#include "documentcommands.h"
#include "receivedobject.h"
#include "recvhp.h"
#include "userdialogs.h"

void openReceivedObject(const QByteArray &bytes, DocumentCommands &documents, UserDialogs &dialogs,
                        const QString &saveDirectory)
{
    const ReceivedObject object = decodeReceivedObject(bytes);
    QString question;
    if (object.isString) {
        const DocumentReadResult text = receivedEditorText(object);
        if (text.status.isOk()) {
            TChildEditForm *editor = documents.NewFileClick();
            editor->Memo1->setCalculatorBytes(text.text);
            editor->setModified(true);
            return;
        }
        question = QStringLiteral("Received %1: %2.\nSave it to a file?")
                       .arg(describeReceivedObject(object), text.status.errorText());
    } else {
        question = QStringLiteral(
                       "Received %1.\nOnly a string opens in an editor window. Save it to a file?")
                       .arg(describeReceivedObject(object));
    }
    if (!askYesNo(dialogs, question))
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Save received object");
    request.filter = QStringLiteral("Tarvik files|*.hp|All files|*.*");
    request.defaultExtension = QStringLiteral("hp");
    request.initialDirectory = saveDirectory;
    request.confirmOverwrite = true;
    // The object exists nowhere else now (the calculator was told it
    // arrived): a save that fails offers the dialog again, until the object
    // is saved or the user cancels.
    for (;;) {
        const std::optional<QString> fileName = dialogs.saveFileName(request);
        if (!fileName)
            return;
        const Status written = writeDocument(*fileName, bytes);
        if (written.isOk())
            return;
        showErrorBox(dialogs, written.errorText());
    }
}

void ReceiveFromHP48(TReceiveFromHP &dialog, DocumentCommands &documents, UserDialogs &dialogs,
                     const QString &saveDirectory)
{
    dialog.exec();
    if (dialog.xmodem().state() != XModemReceiveState::Received)
        return;
    openReceivedObject(dialog.takeReceived(), documents, dialogs, saveDirectory);
}
