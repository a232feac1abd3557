// SPDX-License-Identifier: MIT
// Any bytes as text in the calculator's ASCII transfer form: translating
// from it never grows the text and refuses only a damaged header, "\000" or
// "\013", leaving the text as it was; text without backslashes and header
// passes unchanged; writing any text in the form and reading it back gives
// it back, with nothing above 127 after the header; and a translated text
// written under its own header reads back the same, header and all.
#include "asciitransfer.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

const QByteArray Header = QByteArrayLiteral("%%HP: T(3)A(R)F(.);\r\n");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    const AsciiTranslation from = translateFromAscii(input);
    if (!from.status.isOk()) {
        check(startsWithAsciiHeader(input) || input.contains("\\000") || input.contains("\\013"));
        check(from.text == input);
        check(!from.header);
    }
    check(from.text.size() <= input.size());
    check(from.header.has_value() == (from.status.isOk() && startsWithAsciiHeader(input)));
    if (!input.contains('\\') && !startsWithAsciiHeader(input))
        check(from.text == input);
    if (from.header) {
        const AsciiTranslation again = translateFromAscii(translateToAscii(from.text, *from.header));
        check(again.status.isOk());
        check(again.text == from.text);
        check(again.header && again.header->fields == from.header->fields
              && again.header->mode == from.header->mode);
    }

    const QByteArray ascii = translateToAscii(input);
    check(ascii.startsWith(Header));
    for (qsizetype i = Header.size(); i < ascii.size(); ++i)
        check(quint8(ascii.at(i)) < 128);
    const AsciiTranslation back = translateFromAscii(ascii);
    check(back.status.isOk());
    check(back.text == input);
    return 0;
}
