// SPDX-License-Identifier: MIT
// Any bytes as a transfer file: the image is whole 128-byte blocks, the
// string's length field reads 2 * L + 5 for the L bytes left without CRs,
// the text follows the header unchanged, then 1 to 128 zero bytes. A text
// whose field would not fit its five nibbles (L above 524,285) is refused
// and gives no image. An input starting with 0xFF stands for a long text:
// the next three bytes give its length (up to 2 MiB), the rest is repeated
// to fill it, so that texts on both sides of the limit are tried.
#include "transferimage.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

constexpr int HeaderBytes = 13;

// The ten nibbles at offsets 8 to 12, low nibble first: the prolog 02A2C,
// then the five nibbles of the length field.
quint32 lengthField(const QByteArray &image)
{
    quint64 nibbles = 0;
    for (int i = 12; i >= 8; --i)
        nibbles = (nibbles << 8) | quint8(image.at(i));
    check((nibbles & 0xfffff) == 0x02a2c);
    return quint32(nibbles >> 20);
}

QByteArray transferFile(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    if (size < 4 || data[0] != 0xff)
        return input;
    const qsizetype length = (qsizetype(data[1]) << 13) | (qsizetype(data[2]) << 5) | (data[3] & 0x1f);
    const QByteArray unit = input.size() > 4 ? input.mid(4) : QByteArray("x");
    return unit.repeated(length / unit.size() + 1).left(length);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file = transferFile(data, size);
    qsizetype length = 0;
    for (const char byte : file)
        length += byte == '\r' ? 0 : 1;

    const TransferImage image = BuildTransferImage(file);
    const Status fits = checkTransferText(file);
    // Five nibbles hold at most 0xFFFFF.
    if (2 * qint64(length) + 5 > 0xfffff) {
        check(!fits.isOk());
        check(fits.errorText()
              == QStringLiteral("Text too long to send: %1 characters, at most 524285").arg(length));
        check(image.bytes.isEmpty() && image.BlockCount == 0);
        return 0;
    }
    check(fits.isOk());
    QByteArray text = file;
    text.removeIf([](char byte) { return byte == '\r'; });
    const QByteArray &bytes = image.bytes;
    check(bytes.size() % TransferBlockBytes == 0);
    check(image.BlockCount == quint32(bytes.size() / TransferBlockBytes));
    check(bytes.startsWith("HPHP48-P"));
    check(lengthField(bytes) == quint32(2 * length + 5));
    check(bytes.mid(HeaderBytes, length) == text);
    const QByteArray padding = bytes.mid(HeaderBytes + length);
    check(padding.size() >= 1 && padding.size() <= TransferBlockBytes);
    check(padding.count('\0') == padding.size());
    return 0;
}
