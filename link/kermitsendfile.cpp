// SPDX-License-Identifier: MIT
#include "kermitsendfile.h"

#include "asciitransfer.h"
#include "linktexts.h"
#include "transferimage.h"

#include <QFileInfo>

QString kermitNameFor(const QString &fileName)
{
    return fileName.isEmpty() ? QString() : QFileInfo(fileName).completeBaseName();
}

KermitSendFile buildKermitSendFile(const QByteArray &text, const QString &name, KermitSendForm form)
{
    KermitSendFile result;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        result.status = Status::failure(LinkTexts::kermitNeedsName());
        return result;
    }
    for (const QChar c : trimmed) {
        if (c.unicode() > 0xff || c.unicode() < 0x20) {
            result.status = Status::failure(LinkTexts::kermitBadName(trimmed));
            return result;
        }
    }
    // Calculator names are case-sensitive: the name goes byte for byte.
    result.file.name = trimmed.toLatin1();
    if (form == KermitSendForm::String) {
        result.status = checkTransferText(text);
        if (result.status.isOk())
            result.file.data = BuildTransferImage(text).bytes;
    } else {
        result.file.data = translateToAscii(text, AsciiHeader());
    }
    return result;
}
