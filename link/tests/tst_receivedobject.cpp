// SPDX-License-Identifier: MIT
#include "receivedobject.h"

#include "asciitransfer.h"
#include "transferimage.h"

#include <QTest>

namespace {

// The header and an object's first five bytes: prolog (five nibbles, low
// first) and, for a string, the length field.
QByteArray objectFile(const char *letter, const QByteArray &objectBytes)
{
    // The letter is added as a C string, while the object bytes may hold NULs and are kept in
    // full. The header makes 8 bytes, which the sizes expected below include.
    return QByteArray("HPHP48-") + letter + objectBytes;
}

// A string object of exactly these characters, CRs included (the transfer
// image drops them), padded with SUB to a whole XModem block.
QByteArray stringObject(const QByteArray &text)
{
    // The length counts nibbles: five for the length field itself and two for each character, so
    // "abc" gives 11. It has to fit in 20 bits, which limits the text to 524285 bytes.
    const quint32 length = quint32(2 * text.size() + 5);
    // The prolog takes the low 20 bits and the length the next 20. Together they are 40 bits, too
    // many for a quint32.
    const quint64 fields = quint64(StringProlog) | (quint64(length) << 20);
    QByteArray bytes("HPHP48-P");
    for (int i = 0; i < 5; ++i)
        bytes += char((fields >> (8 * i)) & 0xff);
    bytes += text;
    // Rounds up to the next multiple of 128: three characters make 8 + 5 + 3 = 16 bytes and grow
    // to 128. A size that is already a multiple stays as it is.
    bytes.resize((bytes.size() + 127) / 128 * 128, '\x1a');
    return bytes;
}

// Lines of a given length (LF included) up to a total.
QByteArray linesOf(int lines, int lineBytes)
{
    // The LF is one of the lineBytes, so linesOf(1000, 32) is 32000 bytes with 1000 LFs. lineBytes
    // must be at least 1.
    return (QByteArray(lineBytes - 1, 'L') + '\n').repeated(lines);
}

} // namespace

// The slots follow a received object through its stages: decoding, the description for the user,
// the conversion for an editor, and at last the choice between opening a window and asking to
// save.
class TestReceivedObject : public QObject
{
    Q_OBJECT
private slots:
    void stringOfTransferImage_data();
    void stringOfTransferImage();
    void decodesHeaderAndType_data();
    void decodesHeaderAndType();
    void describes_data();
    void describes();
    void editorText_data();
    void editorText();
    void incompleteObjects_data();
    void incompleteObjects();
    void opening_data();
    void opening();
};

void TestReceivedObject::stringOfTransferImage_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("abc") << QByteArray("abc");
    QTest::newRow("two lines") << QByteArray("abc\nde");
    // Header, prolog and length take 13 bytes, so 115 more fill the first block exactly.
    QTest::newRow("115 bytes: a whole block of padding") << QByteArray(115, 'x');
    // The length is 2 * 2046 + 5 = 4097, or 0x1001. This is the shortest text whose length reaches
    // the last of the three bytes that carry it; 2045 characters give 0xFFF.
    QTest::newRow("2046 bytes: third length byte") << QByteArray(2046, '\x8d');
    // The text ends in the same byte that pads the block, so the end has to be found from the
    // length field and not by stripping SUBs. The explicit size keeps the leading NUL from ending
    // the array.
    QTest::newRow("NUL and high bytes") << QByteArray("\x00\xff\x80\n\x1a", 5);
}

void TestReceivedObject::stringOfTransferImage()
{
    QFETCH(QByteArray, text);
    // The image comes from the sending side, so the test checks that sending and receiving agree
    // on the format.
    const TransferImage image = BuildTransferImage(text);
    const ReceivedObject object = decodeReceivedObject(image.bytes);
    QVERIFY(object.hasHeader);
    QCOMPARE(object.header, QByteArray("HPHP48-P"));
    QCOMPARE(object.prolog, StringProlog);
    QCOMPARE(object.typeName, QStringLiteral("string"));
    QVERIFY(object.isString);
    QCOMPARE(object.text, text);
    // The size is that of everything received, header and padding included.
    QCOMPARE(object.size, qint64(image.bytes.size()));
}

void TestReceivedObject::decodesHeaderAndType_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hasHeader");
    QTest::addColumn<bool>("hasProlog");
    QTest::addColumn<quint32>("prolog");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<bool>("isString");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("nothing") << QByteArray() << false << false << 0u << QString() << false
                             << QByteArray();
    // Without the binary header nothing further is decoded, and the other fields keep their empty
    // values.
    QTest::newRow("text without header") << QByteArray("%%HP: T(3)A(R)F(.);\n\"abc\"") << false << false
                                         << 0u << QString() << false << QByteArray();
    // A header alone is recognised, but leaves the prolog unset.
    QTest::newRow("header only") << objectFile("R", {}) << true << false << 0u << QString() << false
                                 << QByteArray();
    // Read with the low nibble first, 74 2a 20 gives 4, 7, A, 2, 0 and so the prolog 0x02A74. The
    // 2 left over in the third byte already belongs to the contents of the list.
    QTest::newRow("list, ROM R") << objectFile("R", QByteArray("\x74\x2a\x20\x00\x00\x00", 6)) << true
                                 << true << 0x02A74u << QStringLiteral("list") << false << QByteArray();
    QTest::newRow("program") << objectFile("P", QByteArray("\x9d\x2d\x00\x00\x00", 5)) << true << true
                             << 0x02D9Du << QStringLiteral("program") << false << QByteArray();
    // Three bytes are enough for the five nibbles of a prolog.
    QTest::newRow("real number") << objectFile("P", QByteArray("\x33\x29\x00", 3)) << true << true
                                 << 0x02933u << QStringLiteral("real number") << false << QByteArray();
    // An unknown prolog is still reported, with an empty type name.
    QTest::newRow("unknown prolog") << objectFile("P", QByteArray("\x45\x23\x01\x00\x00", 5)) << true
                                    << true << 0x12345u << QString() << false << QByteArray();
    // Length field 11: three characters.
    QTest::newRow("string, ROM R, padded with SUB")
        << objectFile("R",
                      QByteArray("\x2c\x2a\xb0\x00\x00"
                                 "abc\x1a\x1a",
                                 10))
        << true << true << StringProlog << QStringLiteral("string") << true << QByteArray("abc");
    // The length 11 asks for three characters and only two follow. The type name stays "string",
    // but isString is false, which tells callers that there is no usable text. The literal is
    // split because "a" and "b" are hex digits and would otherwise be read as part of the escape
    // before them.
    QTest::newRow("string longer than the data")
        << objectFile("P",
                      QByteArray("\x2c\x2a\xb0\x00\x00"
                                 "ab",
                                 7))
        << true << true << StringProlog << QStringLiteral("string") << false << QByteArray();
    // A length of 10 leaves five nibbles after the field itself, which is two and a half
    // characters.
    QTest::newRow("string length field even")
        << objectFile("P",
                      QByteArray("\x2c\x2a\xa0\x00\x00"
                                 "abc",
                                 8))
        << true << true << StringProlog << QStringLiteral("string") << false << QByteArray();
    // A length of 3 is less than the field's own five nibbles. Taking 5 from it would go below
    // zero.
    QTest::newRow("string length field below 5")
        << objectFile("P",
                      QByteArray("\x2c\x2a\x30\x00\x00"
                                 "abc",
                                 8))
        << true << true << StringProlog << QStringLiteral("string") << false << QByteArray();
    // Three bytes hold the prolog and just one of the five nibbles of the length.
    QTest::newRow("string cut inside its length")
        << objectFile("P", QByteArray("\x2c\x2a\xb0", 3)) << true << true << StringProlog
        << QStringLiteral("string") << false << QByteArray();
    // 0xFFFFF stands for (1048575 - 5) / 2 = 524285 characters, far more than the three present.
    QTest::newRow("length field at its largest")
        << objectFile("P",
                      QByteArray("\x2c\x2a\xf0\xff\xff"
                                 "abc",
                                 8))
        << true << true << StringProlog << QStringLiteral("string") << false << QByteArray();
    // One different digit in the first seven bytes is enough for the data to count as having no
    // header.
    QTest::newRow("header of another calculator")
        << QByteArray("HPHP49-C\x2c\x2a\xb0\x00\x00"
                      "abc")
        << false << false << 0u << QString() << false << QByteArray();
}

void TestReceivedObject::decodesHeaderAndType()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hasHeader);
    QFETCH(bool, hasProlog);
    QFETCH(quint32, prolog);
    QFETCH(QString, typeName);
    QFETCH(bool, isString);
    QFETCH(QByteArray, text);
    const ReceivedObject object = decodeReceivedObject(bytes);
    QCOMPARE(object.size, qint64(bytes.size()));
    QCOMPARE(object.hasHeader, hasHeader);
    QCOMPARE(object.hasProlog, hasProlog);
    // Compared even where hasProlog is false: the value must then be 0.
    QCOMPARE(object.prolog, prolog);
    QCOMPARE(object.typeName, typeName);
    QCOMPARE(object.isString, isString);
    QCOMPARE(object.text, text);
}

void TestReceivedObject::describes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("description");
    QTest::newRow("no header")
        << QByteArray(300, 'q')
        << QStringLiteral("data without the \"HPHP48-\" header of a calculator object (300 bytes)");
    // A single byte takes the singular in the message.
    QTest::newRow("one byte") << QByteArray(
        "x") << QStringLiteral("data without the \"HPHP48-\" header of a calculator object (1 byte)");
    QTest::newRow("header only") << objectFile("R", {})
                                 << QStringLiteral(
                                        "a header without an object (header \"HPHP48-R\", 8 bytes)");
    QTest::newRow("list") << objectFile("R", QByteArray("\x74\x2a\x20\x00\x00\x00", 6))
                          << QStringLiteral("a list (header \"HPHP48-R\", 14 bytes)");
    // The article belongs to the type: "an" before XLIB name and algebraic, "a" before list.
    QTest::newRow("XLIB name") << objectFile("P", QByteArray("\x92\x2e\x00", 3))
                               << QStringLiteral("an XLIB name (header \"HPHP48-P\", 11 bytes)");
    QTest::newRow("algebraic") << objectFile("P", QByteArray("\xb8\x2a\x00", 3))
                               << QStringLiteral("an algebraic (header \"HPHP48-P\", 11 bytes)");
    // An unknown prolog is shown as five hexadecimal digits.
    QTest::newRow("unknown")
        << objectFile("P", QByteArray("\x45\x23\x01", 3))
        << QStringLiteral("an object of unknown type, prolog 12345 (header \"HPHP48-P\", 11 bytes)");
    // The 3 comes from the length field, the 128 counts the padded block.
    QTest::newRow("string") << BuildTransferImage("abc").bytes
                            << QStringLiteral(
                                   "a string of 3 characters (header \"HPHP48-P\", 128 bytes)");
    QTest::newRow("damaged string") << objectFile("P",
                                                  QByteArray("\x2c\x2a\xb0\x00\x00"
                                                             "ab",
                                                             7))
                                    << QStringLiteral("a string whose length does not fit the data "
                                                      "(header \"HPHP48-P\", 15 bytes)");
}

void TestReceivedObject::describes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, description);
    QCOMPARE(describeReceivedObject(decodeReceivedObject(bytes)), description);
}

void TestReceivedObject::editorText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("editorText");
    QTest::addColumn<QString>("error");
    // Only the line ends change. The bytes ab and bb, for which the ASCII form has its own
    // spellings, pass through as they are.
    QTest::newRow("LF becomes CR LF") << QByteArray("\xab 1 2 +\n'X' STO\n\xbb")
                                      << QByteArray("\xab 1 2 +\r\n'X' STO\r\n\xbb") << QString();
    QTest::newRow("empty") << QByteArray() << QByteArray() << QString();
    // A string is not a file: 236 before LF stays, and nothing ends at NUL.
    QTest::newRow("236 before LF") << QByteArray("b\xec\nc") << QByteArray("b\xec\r\nc") << QString();
    // A refused text comes back empty, together with the reason, and is not cut at the NUL.
    QTest::newRow("NUL") << QByteArray("ab\0cd", 5) << QByteArray()
                         << QStringLiteral(
                                "it holds a NUL character, which an editor window cannot keep");
    QTest::newRow("lone CR") << QByteArray("ab\rcd") << QByteArray()
                             << QStringLiteral(
                                    "it holds a CR, which an editor window would turn into a "
                                    "line break and a send would drop");
    // This row and the next fix the limit at 32758 bytes. With no line ends in the text, its size
    // is the same before and after the conversion.
    QTest::newRow("largest an editor takes")
        << QByteArray(32758, 'a') << QByteArray(32758, 'a') << QString();
    QTest::newRow("one byte more") << QByteArray(32759, 'a') << QByteArray()
                                   << QStringLiteral("Text greater than 32K");
    // 32,000 characters, but 33,000 bytes with CR LF line ends.
    QTest::newRow("32,000 characters in 1,000 lines")
        << linesOf(1000, 32) << QByteArray() << QStringLiteral("Text greater than 32K");
    // The cut leaves 968 whole lines and 24 characters, so CR LF brings the text to 31000 + 968 =
    // 31968 bytes, which is under the limit.
    QByteArray fits = linesOf(1000, 32).left(31000);
    // replace() works in place, so it is given a copy and the input column keeps its bare LFs.
    QTest::newRow("32,000 bytes with CR LF")
        << fits << QByteArray(fits).replace("\n", "\r\n") << QString();
}

void TestReceivedObject::editorText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, editorText);
    QFETCH(QString, error);
    // Built by stringObject() and not by BuildTransferImage(), which would drop the CR that one of
    // the rows depends on.
    const ReceivedObject object = decodeReceivedObject(stringObject(text));
    QVERIFY(object.isString);
    const DocumentReadResult result = receivedEditorText(object);
    // An empty error in the table stands for success.
    QCOMPARE(result.status.isOk(), error.isEmpty());
    QCOMPARE(result.status.errorText(), error);
    QCOMPARE(result.text, editorText);
}

void TestReceivedObject::incompleteObjects_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("incomplete");
    QTest::newRow("whole string") << BuildTransferImage("abc").bytes << false;
    // The whole object takes 8 + 5 + 300 = 313 bytes before padding. Keeping 256 leaves two full
    // blocks, as when a transfer stops early.
    QTest::newRow("string cut short") << BuildTransferImage(QByteArray(300, 'x')).bytes.left(256) << true;
    QTest::newRow("string cut inside its length")
        << objectFile("P", QByteArray("\x2c\x2a\xb0", 3)) << true;
    // One byte is two of the five nibbles, so not even the type can be told.
    QTest::newRow("header without a prolog") << objectFile("P", QByteArray("\x2c", 1)) << true;
    // A list is not reported as incomplete: unlike a string, it has no length field after its
    // prolog to compare with the data.
    QTest::newRow("list") << objectFile("R", QByteArray("\x74\x2a\x20\x00\x00\x00", 6)) << false;
    // Data without the header is not taken for an object, so it cannot be an incomplete one.
    QTest::newRow("no header") << QByteArray(128, 'A') << false;
    QTest::newRow("ASCII form") << QByteArray("%%HP: T(3)A(R)F(.);\r\n\"abc\"") << false;
}

void TestReceivedObject::incompleteObjects()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, incomplete);
    QCOMPARE(decodeReceivedObject(bytes).incomplete, incomplete);
}

void TestReceivedObject::opening_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("opensWindow");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("question");

    // In this table a row either opens a window or has a question for the user, never both.
    QTest::newRow("string") << BuildTransferImage("a\nb").bytes << true << QByteArray("a\r\nb")
                            << QString() << QString();
    QTest::newRow("string with NUL")
        << stringObject(QByteArray("a\0b", 3)) << false << QByteArray() << QString()
        << QStringLiteral(
               "Received a string of 3 characters (header \"HPHP48-P\", 128 bytes): it holds "
               "a NUL character, which an editor window cannot keep.\nSave it to a file?");
    // The object takes 8 + 5 + 32000 = 32013 bytes and is padded to 251 blocks, or 32128 bytes.
    // The text is refused because its 1000 line ends would grow it to 33000.
    QTest::newRow("string of 32,000 characters in 1,000 lines")
        << stringObject(linesOf(1000, 32)) << false << QByteArray() << QString()
        << QStringLiteral("Received a string of 32000 characters (header \"HPHP48-P\", 32128 bytes): "
                          "Text greater than 32K.\nSave it to a file?");
    QTest::newRow("unit") << objectFile("P", QByteArray("\xda\x2a\x00", 3)) << false << QByteArray()
                          << QString()
                          << QStringLiteral("Received a unit (header \"HPHP48-P\", 11 bytes).\nOnly a "
                                            "string opens in an editor window. Save it to a file?");
    // In ASCII mode the calculator sends its text in the transfer form,
    // padded with SUB to the block's end.
    QByteArray ascii("%%HP: T(3)A(R)F(.);\r\n\\<< 1 2 + \\>>\r\n");
    // Taken before the padding is added, since the message must give the 36 bytes of the text and
    // not the 128 received.
    const int asciiBytes = int(ascii.size());
    ascii.resize(128, '\x1a');
    // The header line is dropped, and the spellings \<< and \>> become the single bytes ab and bb.
    QTest::newRow("ASCII form") << ascii << true << QByteArray("\xab 1 2 + \xbb\r\n")
                                << QStringLiteral(
                                       "Received text in the calculator's ASCII transfer form "
                                       "(%1 bytes), translated from it")
                                       .arg(asciiBytes)
                                << QString();
    QByteArray badHeader("%%HP: T(7)A(R)F(.);\r\nabc");
    // Needed twice below: for the size in the message and to cut the padding off again.
    const int badBytes = int(badHeader.size());
    badHeader.resize(128, '\x1a');
    // The reason is asked from translateFromAscii() itself, so the row checks that it is passed on
    // and does not depend on its wording.
    QTest::newRow("ASCII form, bad header")
        << badHeader << false << QByteArray() << QString()
        << QStringLiteral(
               "Received text in the calculator's ASCII transfer form (%1 bytes): %2.\nSave it "
               "to a file?")
               .arg(badBytes)
               .arg(translateFromAscii(badHeader.left(badBytes)).status.errorText());
}

void TestReceivedObject::opening()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, opensWindow);
    QFETCH(QByteArray, text);
    QFETCH(QString, status);
    QFETCH(QString, question);
    const ReceivedOpening opening = receivedOpening(bytes);
    QCOMPARE(opening.opensWindow, opensWindow);
    QCOMPARE(opening.text, text);
    QCOMPARE(opening.status, status);
    QCOMPARE(opening.question, question);
}

QTEST_GUILESS_MAIN(TestReceivedObject)
#include "tst_receivedobject.moc"
