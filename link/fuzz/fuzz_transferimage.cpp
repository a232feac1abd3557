// Any bytes as a transfer file: the image is whole 128-byte blocks, the
// string's length field reads 2 * L + 5 for the L bytes left without CRs,
// the text follows the header unchanged, then 1 to 128 zero bytes.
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray text = file;
    text.removeIf([](char byte) { return byte == '\r'; });
    const qsizetype length = text.size();

    const TransferImage image = BuildTransferImage(file);
    const QByteArray &bytes = image.bytes;
    check(bytes.size() % TransferBlockBytes == 0);
    check(image.BlockCount == quint32(bytes.size() / TransferBlockBytes));
    check(bytes.startsWith("HPHP48-P"));
    if (2 * length + 5 < (1 << 20))
        check(lengthField(bytes) == quint32(2 * length + 5));
    check(bytes.mid(HeaderBytes, length) == text);
    const QByteArray padding = bytes.mid(HeaderBytes + length);
    check(padding.size() >= 1 && padding.size() <= TransferBlockBytes);
    check(padding.count('\0') == padding.size());
    return 0;
}
