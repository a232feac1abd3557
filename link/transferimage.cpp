// SPDX-License-Identifier: MIT
#include "transferimage.h"

#include "linktexts.h"
#include "platformtexts.h"
#include "privatefolder.h"
#include "safefile.h"

#include <QFile>

namespace {

constexpr char CarriageReturn = '\x0d';
constexpr int HeaderBytes = 13;

qint64 textLength(const QByteArray &fileBytes)
{
    return fileBytes.size() - fileBytes.count(CarriageReturn);
}

} // namespace

Status checkTransferText(const QByteArray &fileBytes)
{
    const qint64 length = textLength(fileBytes);
    if (length > MaxTransferTextBytes)
        return Status::failure(LinkTexts::textTooLong(length, MaxTransferTextBytes));
    return Status::ok();
}

TransferImage BuildTransferImage(const QByteArray &fileBytes)
{
    if (textLength(fileBytes) > MaxTransferTextBytes)
        return {};
    QByteArray text = fileBytes;
    text.removeIf([](char byte) { return byte == CarriageReturn; });
    const qint64 length = text.size();

    // Offsets 8 to 12 are ten nibbles, low nibble first: the string prolog
    // 02A2C, then the length field 2 * length + 5 (the field's own five
    // nibbles plus two per character). V is that field shifted past the
    // prolog's last nibble.
    const qint64 v = (length - 1) * 32 + 112;
    QByteArray image("HPHP48-P\x2c\x2a", 10);
    image.append(char(v & 0xff));
    image.append(char((v >> 8) & 0xff));
    image.append(char((v >> 16) & 0xff));
    image.append(text);
    const qint64 padding = TransferBlockBytes - (length + HeaderBytes) % TransferBlockBytes;
    image.append(QByteArray(padding, '\0'));

    TransferImage result;
    result.BlockCount = quint32(image.size() / TransferBlockBytes);
    result.bytes = image;
    return result;
}

QString transferFilePath(const QString &folder)
{
    return folder + QLatin1String(TransferFileName);
}

Status WriteTransferFile(const QString &folder, const QByteArray &text)
{
    if (const Status fits = checkTransferText(text); !fits.isOk())
        return fits;
    const QString path = transferFilePath(folder);
    // Made new every time, never through whatever is there: an old one of
    // ours (a run that was killed) goes first; anything else stays and makes
    // the creation fail.
    removeOwnLeftover(path);
    if (!createFreshFile(path, text))
        return Status::failure(PlatformTexts::cannotCreateFile(path));
    return Status::ok();
}

TransferImage readTransferImage(const QString &folder)
{
    QFile file;
    const QByteArray bytes = openRegularFileForReading(file, transferFilePath(folder)) ? file.readAll()
                                                                                       : QByteArray();
    return BuildTransferImage(bytes);
}

void DeleteTransferFile(const QString &folder)
{
    QFile::remove(transferFilePath(folder));
}
