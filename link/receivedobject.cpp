// SPDX-License-Identifier: MIT
#include "receivedobject.h"

#include "asciitransfer.h"

#include <QLatin1String>

namespace {

constexpr char HeaderPrefix[] = "HPHP48-";
constexpr int StringTextOffset = 13; // header, prolog and length: 8 bytes and 10 nibbles
constexpr int LengthFieldNibbles = 5;

// The prologs of the calculator's object types, as the HP 48 internals
// notes list them (Derek S. Nickel, "HP 48SX Internals", 1991).
// Each with the article it is spoken with: "a unit", "an XLIB name".
struct PrologName
{
    quint32 prolog;
    const char *article;
    const char *name;
};
constexpr PrologName PrologNames[] = {
    {0x02911, "a", "system binary integer"},
    {0x02933, "a", "real number"},
    {0x02955, "a", "long real number"},
    {0x02977, "a", "complex number"},
    {0x0299D, "a", "long complex number"},
    {0x029BF, "a", "character"},
    {0x029E8, "an", "array"},
    {0x02A0A, "a", "linked array"},
    {0x02A2C, "a", "string"},
    {0x02A4E, "a", "binary integer"},
    {0x02A74, "a", "list"},
    {0x02A96, "a", "directory"},
    {0x02AB8, "an", "algebraic"},
    {0x02ADA, "a", "unit"},
    {0x02AFC, "a", "tagged object"},
    {0x02B1E, "a", "graphics object"},
    {0x02B40, "a", "library"},
    {0x02B62, "a", "backup object"},
    {0x02B88, "a", "library data"},
    {0x02D9D, "a", "program"},
    {0x02DCC, "a", "code object"},
    {0x02E48, "a", "global name"},
    {0x02E6D, "a", "local name"},
    {0x02E92, "an", "XLIB name"},
};

// Five nibbles from nibble offset `nibble` on, least significant first.
quint32 fiveNibbles(QByteArrayView bytes, int nibble)
{
    quint32 value = 0;
    for (int i = LengthFieldNibbles - 1; i >= 0; --i) {
        const int at = nibble + i;
        const quint8 byte = quint8(bytes.at(at / 2));
        value = (value << 4) | ((at % 2) ? quint32(byte >> 4) : quint32(byte & 0x0f));
    }
    return value;
}

QString withArticle(quint32 prolog, const QString &noun)
{
    for (const PrologName &entry : PrologNames) {
        if (entry.prolog == prolog)
            return QLatin1String(entry.article) + QLatin1Char(' ') + noun;
    }
    return noun;
}

// Why a window could not hold the text (calculator bytes, CR LF line ends)
// faithfully; empty when it can.
QString windowRefusal(const QByteArray &text)
{
    if (text.contains('\0'))
        return QStringLiteral("it holds a NUL character, which an editor window cannot keep");
    if (text.size() > MaxDocumentBytes)
        return QStringLiteral("Text greater than 32K");
    return QString();
}

QString saveQuestion(const QString &what, const QString &why)
{
    return QStringLiteral("Received %1: %2.\nSave it to a file?").arg(what, why);
}

// Text in the ASCII transfer form, without the SUB bytes that pad the last
// XModem block.
ReceivedOpening asciiOpening(QByteArrayView bytes)
{
    qsizetype end = bytes.size();
    while (end > 0 && bytes.at(end - 1) == '\x1a')
        --end;
    const QString what = QStringLiteral("text in the calculator's ASCII transfer form (%1 bytes)").arg(end);
    ReceivedOpening opening;
    const AsciiTranslation translation = translateFromAscii(bytes.first(end).toByteArray());
    if (!translation.status.isOk()) {
        opening.question = saveQuestion(what, translation.status.errorText());
        return opening;
    }
    QString refusal = windowRefusal(translation.text);
    // A CR of its own, not ending a line, would become a line break.
    for (qsizetype i = 0; refusal.isEmpty() && i < translation.text.size(); ++i) {
        if (translation.text.at(i) == '\r'
            && (i + 1 == translation.text.size() || translation.text.at(i + 1) != '\n'))
            refusal = QStringLiteral("it holds a CR that does not end a line, which an editor window "
                                     "would turn into a line break");
    }
    if (!refusal.isEmpty()) {
        opening.question = saveQuestion(what, refusal);
        return opening;
    }
    opening.opensWindow = true;
    opening.text = translation.text;
    opening.status = QStringLiteral("Received %1, translated from it").arg(what);
    return opening;
}

} // namespace

ReceivedObject decodeReceivedObject(QByteArrayView bytes)
{
    ReceivedObject object;
    object.size = bytes.size();
    if (bytes.size() < ReceivedHeaderBytes || !bytes.startsWith(QByteArrayView(HeaderPrefix)))
        return object;
    object.hasHeader = true;
    object.header = bytes.first(ReceivedHeaderBytes).toByteArray();

    const int objectNibble = 2 * ReceivedHeaderBytes;
    if (bytes.size() < ReceivedHeaderBytes + 3) {
        object.incomplete = true;
        return object;
    }
    object.hasProlog = true;
    object.prolog = fiveNibbles(bytes, objectNibble);
    for (const PrologName &entry : PrologNames) {
        if (entry.prolog == object.prolog)
            object.typeName = QLatin1String(entry.name);
    }

    if (object.prolog != StringProlog)
        return object;
    if (bytes.size() < StringTextOffset) {
        object.incomplete = true;
        return object;
    }
    const quint32 lengthField = fiveNibbles(bytes, objectNibble + LengthFieldNibbles);
    // The field counts itself and two nibbles per character: odd, at least 5.
    if (lengthField < LengthFieldNibbles || lengthField % 2 == 0)
        return object;
    const qint64 length = (qint64(lengthField) - LengthFieldNibbles) / 2;
    if (StringTextOffset + length > bytes.size()) {
        object.incomplete = true;
        return object;
    }
    object.isString = true;
    object.text = bytes.sliced(StringTextOffset, length).toByteArray();
    return object;
}

QString describeReceivedObject(const ReceivedObject &object)
{
    const QString size = object.size == 1 ? QStringLiteral("1 byte")
                                          : QStringLiteral("%1 bytes").arg(object.size);
    if (!object.hasHeader)
        return QStringLiteral("data without the \"HPHP48-\" header of a calculator object (%1)").arg(size);
    const QString header = QStringLiteral("header \"%1\"").arg(QString::fromLatin1(object.header));
    if (!object.hasProlog)
        return QStringLiteral("a header without an object (%1, %2)").arg(header, size);
    if (object.isString) {
        return QStringLiteral("a string of %1 characters (%2, %3)").arg(object.text.size()).arg(header, size);
    }
    if (object.prolog == StringProlog)
        return QStringLiteral("a string whose length does not fit the data (%1, %2)").arg(header, size);
    if (object.typeName.isEmpty()) {
        return QStringLiteral("an object of unknown type, prolog %1 (%2, %3)")
            .arg(QStringLiteral("%1").arg(object.prolog, 5, 16, QLatin1Char('0')).toUpper(), header,
                 size);
    }
    return QStringLiteral("%1 (%2, %3)").arg(withArticle(object.prolog, object.typeName), header, size);
}

DocumentReadResult receivedEditorText(const ReceivedObject &object)
{
    // A string is not a file: none of the file reading rule applies, not
    // the end at NUL nor the dropping of 236 before LF.
    if (object.text.contains('\r')) {
        return {{},
                Status::failure(QStringLiteral("it holds a CR, which an editor window would turn into "
                                               "a line break and a send would drop"))};
    }
    QByteArray text = object.text;
    text.replace("\n", "\r\n");
    const QString refusal = windowRefusal(text);
    if (!refusal.isEmpty())
        return {{}, Status::failure(refusal)};
    return {text, Status::ok()};
}

bool isAsciiTransferForm(QByteArrayView bytes)
{
    return bytes.startsWith(QByteArrayView("%%HP:"));
}

ReceivedOpening receivedOpening(QByteArrayView bytes)
{
    const ReceivedObject object = decodeReceivedObject(bytes);
    if (!object.hasHeader && isAsciiTransferForm(bytes))
        return asciiOpening(bytes);
    ReceivedOpening opening;
    if (object.isString) {
        const DocumentReadResult text = receivedEditorText(object);
        if (text.status.isOk()) {
            opening.opensWindow = true;
            opening.text = text.text;
            return opening;
        }
        opening.question = saveQuestion(describeReceivedObject(object), text.status.errorText());
        return opening;
    }
    opening.question = QStringLiteral(
                           "Received %1.\nOnly a string opens in an editor window. Save it to a file?")
                           .arg(describeReceivedObject(object));
    return opening;
}
