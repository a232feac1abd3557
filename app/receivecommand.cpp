// SPDX-License-Identifier: MIT
#include "receivecommand.h"

#include "calctextedit.h"
#include "childfrm.h"
#include "documentcommands.h"
#include "kermitreceive.h"
#include "linktexts.h"
#include "receivedobject.h"
#include "recvhp.h"
#include "userdialogs.h"

void openReceivedObject(const QByteArray &bytes, DocumentCommands &documents, UserDialogs &dialogs,
                        const QString &saveDirectory, const QByteArray &calculatorName)
{
    const ReceivedOpening opening = receivedOpening(bytes);
    if (opening.opensWindow) {
        TChildEditForm *editor = documents.NewFileClick();
        editor->Memo1->setCalculatorBytes(opening.text);
        editor->setModified(true);
        if (!opening.status.isEmpty())
            documents.showStatus(opening.status);
        return;
    }
    QString question = opening.question;
    QString offered;
    if (!calculatorName.isEmpty()) {
        bool renamed = false;
        offered = safeFileName(calculatorName, &renamed) + QStringLiteral(".hp");
        const QString name = QString::fromLatin1(calculatorName);
        question = (renamed ? LinkTexts::kermitNamedRenamed(name, offered) : LinkTexts::kermitNamed(name))
            + u' ' + question;
    }
    if (!askYesNo(dialogs, question))
        return;
    FileDialogRequest request;
    request.fileName = offered;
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

void KermitReceiveFromHP48(TKermitReceiveFromHP &dialog, DocumentCommands &documents,
                           UserDialogs &dialogs, const QString &saveDirectory)
{
    dialog.exec();
    for (const KermitFile &file : dialog.takeReceived())
        openReceivedObject(file.data, documents, dialogs, saveDirectory, file.name);
}
