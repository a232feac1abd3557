// SPDX-License-Identifier: MIT
#include "asciitransfer.h"

#include <QTest>

namespace {

// Checks translateToAscii and translateFromAscii, which turn one-byte calculator text into escaped
// transfer text and back, together with digraphOf and startsWithAsciiHeader. A slot whose name
// ends in _data fills a table, and the slot of the same name without that ending runs once for
// each row. From returns a text, a status and the header it found; later tests pass that header
// back to To. Without a header argument To writes its default one, so Header must match that
// output byte for byte, CR LF included.
const QByteArray Header = QByteArrayLiteral("%%HP: T(3)A(R)F(.);\r\n");

// Every calculator code but NUL, in order.
QByteArray allCodesButNul()
{
    QByteArray codes;
    // Gives 255 bytes. Backslash (92) is among them, and LF (10) is followed by 11 and CR (13) by
    // 14, so the round trips also show that line-end characters standing alone come back
    // unchanged.
    for (int code = 1; code < 256; ++code)
        codes += char(code);
    return codes;
}

} // namespace

// The calculator's ASCII transfer form: the header, the digraphs, the modes.
class TestAsciiTransfer : public QObject
{
    Q_OBJECT

private slots:
    void programFromTheCalculatorsForm()
    {
        const QByteArray ascii = "%%HP: T(3)A(R)F(.);\r\n\\<< \\-> x '\\v/x' \\>>";
        // A hex escape ends at the first character that is no hex digit, so \x83x is the root,
        // code 131, and then the letter x.
        const QByteArray calculator = "\xAB \x8D x '\x83x' \xBB";
        const AsciiTranslation from = translateFromAscii(ascii);
        QVERIFY(from.status.isOk());
        QCOMPARE(from.text, calculator);
        // No header is passed, so To writes its default one. The input starts with that same
        // header, which is why the whole string can be compared.
        QCOMPARE(translateToAscii(calculator), ascii);
    }

    // The digraph column leaves out the backslash, as digraphOf does; digraphs() adds it where an
    // escape is needed.
    void digraphs_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("digraph");
        QTest::newRow("128 angle") << 128 << QByteArray("<)");
        QTest::newRow("129 x mean") << 129 << QByteArray("x-");
        QTest::newRow("131 root") << 131 << QByteArray("v/");
        QTest::newRow("133 capital sigma") << 133 << QByteArray("GS");
        QTest::newRow("135 pi") << 135 << QByteArray("pi");
        QTest::newRow("139 not equal") << 139 << QByteArray("=/");
        QTest::newRow("141 right arrow") << 141 << QByteArray("->");
        QTest::newRow("148 eta") << 148 << QByteArray("Gn");
        QTest::newRow("149 theta") << 149 << QByteArray("Gh");
        QTest::newRow("152 small sigma") << 152 << QByteArray("Gs");
        QTest::newRow("156 capital pi") << 156 << QByteArray("PI");
        QTest::newRow("158 square") << 158 << QByteArray("[]");
        QTest::newRow("159 infinity") << 159 << QByteArray("oo");
        QTest::newRow("171 program open") << 171 << QByteArray("<<");
        QTest::newRow("176 degree") << 176 << QByteArray("^o");
        QTest::newRow("181 mu") << 181 << QByteArray("Gm");
        QTest::newRow("187 program close") << 187 << QByteArray(">>");
        QTest::newRow("215 times") << 215 << QByteArray(".x");
        QTest::newRow("216 empty set") << 216 << QByteArray("O/");
        QTest::newRow("223 beta") << 223 << QByteArray("Gb");
        QTest::newRow("247 divide") << 247 << QByteArray(":-");
    }

    void digraphs()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, digraph);
        QCOMPARE(digraphOf(quint8(code)), std::optional<QByteArray>(digraph));
        // One byte with the code's bit pattern: 141 becomes 0x8D even where char is signed.
        const QByteArray character(1, char(code));
        QCOMPARE(translateToAscii(character), Header + '\\' + digraph);
        // No header stands before the escape, so From reads it in mode 3.
        QCOMPARE(translateFromAscii('\\' + digraph).text, character);
    }

    void everyCodeFrom128To159HasADigraph()
    {
        for (int code = 128; code < 160; ++code)
            QVERIFY2(digraphOf(quint8(code)), qPrintable(QString::number(code)));
        // 160 is the first code after the unbroken range. Backslash has no digraph either, because
        // To doubles it instead.
        QVERIFY(!digraphOf(160));
        QVERIFY(!digraphOf('A'));
        QVERIFY(!digraphOf('\\'));
    }

    void codesWithoutDigraphAreWrittenInDecimal()
    {
        // 0xA0 is 160 and 0xFF is 255, the first code past the unbroken digraph range and the last
        // code of all.
        QCOMPARE(translateToAscii("\xA0\xFF"), Header + "\\160\\255");
        // Three digits always: a digit that follows is not taken into the code.
        const QByteArray copyrightFive = QByteArray("\xA9") + '5';
        // 0xA9 is 169, so the output is \169 and then the plain 5. The 5 is appended on its own
        // because "\xA95" would be read as one hex escape.
        QCOMPARE(translateToAscii(copyrightFive), Header + "\\1695");
        QCOMPARE(translateFromAscii("\\1695").text, copyrightFive);
    }

    void toWritesBackslashesDoubledAndLeavesAsciiAlone()
    {
        // Of these characters only the backslash changes. Tab, 127 and 1 go out as raw bytes,
        // although From would also read them as \009, \127 and \001.
        QCOMPARE(translateToAscii("a\\b\r\nc\t~\x7F\x01"), Header + "a\\\\b\r\nc\t~\x7F\x01");
        // Empty text still gets the header with its line break.
        QCOMPARE(translateToAscii(QByteArray()), Header);
    }

    void roundTripKeepsEveryCodeButNul()
    {
        const QByteArray codes = allCodesButNul();
        const QByteArray ascii = translateToAscii(codes);
        // The scan starts behind the header, so an index in a failure message counts from the
        // start of the whole output.
        for (qsizetype i = Header.size(); i < ascii.size(); ++i)
            QVERIFY2(quint8(ascii.at(i)) < 128, qPrintable(QString::number(i)));
        const AsciiTranslation back = translateFromAscii(ascii);
        QVERIFY(back.status.isOk());
        QCOMPARE(back.text, codes);
    }

    void roundTripOfTextThatLooksLikeDigraphs()
    {
        // Typed digraphs are text: To escapes their backslash, From restores it.
        const QByteArray typed = "\\<< \\\\ \\171 \\GS \\";
        // To turns \<< into \\<<. From then takes the two backslashes as one pair and goes on
        // behind them, so the << that follows is plain text and does not become code 171. The lone
        // backslash at the end is doubled and restored in the same way.
        QCOMPARE(translateFromAscii(translateToAscii(typed)).text, typed);
    }

    void modes_data()
    {
        QTest::addColumn<QByteArray>("ascii");
        QTest::addColumn<QByteArray>("calculator");
        // Holds one sample of each kind of escape: code 141 as digraph and as decimal, code 171 in
        // both forms, a doubled backslash, and \GS for 133. As 141 and 133 lie below 160 and 171
        // above, the result tells the modes apart.
        const QByteArray body = "\\-> \\141 \\<< \\171 \\\\ \\GS";
        QTest::newRow("no header is mode 3") << body << QByteArray("\x8D \x8D \xAB \xAB \\ \x85");
        QTest::newRow("T(3) all codes")
            << "%%HP: T(3)A(D)F(,);\r\n" + body << QByteArray("\x8D \x8D \xAB \xAB \\ \x85");
        // Mode 2 leaves both forms of 171 as they stand but still reduces the doubled backslash to
        // one.
        QTest::newRow("T(2) only 128-159")
            << "%%HP: T(2)A(R)F(.);\r\n" + body << QByteArray("\x8D \x8D \\<< \\171 \\ \x85");
        // In modes 1 and 0 even the doubled backslash stays doubled; only the header is taken off.
        QTest::newRow("T(1) line ends only") << "%%HP: T(1)A(R)F(.);\r\n" + body << body;
        QTest::newRow("T(0) nothing") << "%%HP: T(0)A(R)F(.);\r\n" + body << body;
        QTest::newRow("header without T is mode 3")
            << "%%HP: A(R)F(.);\r\n" + body << QByteArray("\x8D \x8D \xAB \xAB \\ \x85");
        // The T field is found by its letter, not by its place in the header.
        QTest::newRow("fields in another order") << "%%HP: F(.)A(R)T(0);\r\n" + body << body;
    }

    void modes()
    {
        QFETCH(QByteArray, ascii);
        QFETCH(QByteArray, calculator);
        const AsciiTranslation from = translateFromAscii(ascii);
        QVERIFY(from.status.isOk());
        QCOMPARE(from.text, calculator);
    }

    void whatIsNoEscapeStays_data()
    {
        QTest::addColumn<QByteArray>("ascii");
        // Digraphs are case-sensitive: \gs is neither \GS (133) nor \Gs (152).
        QTest::newRow("unknown pair") << QByteArray("\\zz \\gs \\Gx");
        QTest::newRow("backslash at the end") << QByteArray("end\\");
        QTest::newRow("one letter before the end") << QByteArray("\\G");
        // A decimal escape needs exactly three digits. In \12x the third character is no digit, so
        // nothing is translated.
        QTest::newRow("too few digits") << QByteArray("\\1 \\12x");
        QTest::newRow("code above 255") << QByteArray("\\256 \\999");
        // A header counts only at the very start of the text. Here it is on the second line and is
        // kept like any other text.
        QTest::newRow("header not on the first line") << QByteArray("x\r\n%%HP: T(0);");
        QTest::newRow("percent signs") << QByteArray("%% 100%");
    }

    void whatIsNoEscapeStays()
    {
        QFETCH(QByteArray, ascii);
        const AsciiTranslation from = translateFromAscii(ascii);
        QVERIFY(from.status.isOk());
        QCOMPARE(from.text, ascii);
    }

    void headerGoesWithItsLineBreak_data()
    {
        QTest::addColumn<QByteArray>("ascii");
        QTest::addColumn<QByteArray>("calculator");
        // Only the line break that ends the header line is removed; the one after \<< belongs to
        // the text.
        QTest::newRow("CR LF") << QByteArray("%%HP: T(3)A(R)F(.);\r\n\\<<\r\n") << QByteArray("\xAB\r\n");
        QTest::newRow("LF") << QByteArray("%%HP: T(3)A(R)F(.);\n\\<<") << QByteArray("\xAB");
        // Blanks between the semicolon and the line break go with the header. The second CR LF is
        // an empty first line of the text and stays.
        QTest::newRow("blanks, then CR LF")
            << QByteArray("%%HP: T(3);  \r\n\r\nx") << QByteArray("\r\nx");
        // When text follows on the header's own line, the blank after the semicolon is dropped and
        // the text starts at \<<.
        QTest::newRow("text on the same line")
            << QByteArray("%%HP: T(3); \\<< 1 \\>>") << QByteArray("\xAB 1 \xBB");
        QTest::newRow("header alone") << QByteArray("%%HP: T(3)A(R)F(.);") << QByteArray();
    }

    void headerGoesWithItsLineBreak()
    {
        QFETCH(QByteArray, ascii);
        QFETCH(QByteArray, calculator);
        QCOMPARE(translateFromAscii(ascii).text, calculator);
    }

    void damagedHeaderIsRefused_data()
    {
        QTest::addColumn<QByteArray>("ascii");
        QTest::addColumn<QString>("error");
        // Builds the expected message around the offending field. QString::arg fills in %1 and
        // leaves %%HP alone, since no digit follows those percent signs.
        const auto unknownMode = [](const char *field) {
            return QStringLiteral("The %%HP: header has the translation mode %1; "
                                  "the calculator knows T(0) to T(3)")
                .arg(QLatin1String(field));
        };
        QTest::newRow("unknown mode") << QByteArray("%%HP: T(7)A(R)F(.);\r\n\\<<") << unknownMode("T(7)");
        QTest::newRow("mode of two digits") << QByteArray("%%HP: T(13);\r\n") << unknownMode("T(13)");
        // With no closing parenthesis, the field is quoted as far as the semicolon.
        QTest::newRow("mode not closed") << QByteArray("%%HP: T(3;\r\n") << unknownMode("T(3");
        // The semicolon on the second line does not count; the header has to end on the line where
        // it begins.
        QTest::newRow("no semicolon on the line")
            << QByteArray("%%HP: T(3)A(R)F(.)\r\n\\<< ;")
            << QStringLiteral("The %%HP: header on the first line does not end with ';'");
    }

    void damagedHeaderIsRefused()
    {
        QFETCH(QByteArray, ascii);
        QFETCH(QString, error);
        const AsciiTranslation from = translateFromAscii(ascii);
        QVERIFY(!from.status.isOk());
        QCOMPARE(from.status.errorText(), error);
        // A refused text comes back whole, header included, so a caller still has what it passed
        // in.
        QCOMPARE(from.text, ascii);
    }

    // The calculator's translation table as its manual prints it (HP 48G
    // Series User's Guide, "ASCII Character Translations"): the digraph of
    // each code that has one. Every other code from 128 to 255 travels as
    // "\ddd", its decimal code in three digits.
    void calculatorsOwnTable_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("escape");
        // Here escape includes the backslash, unlike the digraph column of digraphs_data.
        const struct
        {
            int code;
            const char *escape;
            const char *character;
        } manual[] = {
            {128, "\\<)", "angle"},
            {129, "\\x-", "x mean"},
            {130, "\\.V", "nabla"},
            {131, "\\v/", "square root"},
            {132, "\\.S", "integral"},
            {133, "\\GS", "capital sigma"},
            {134, "\\|>", "right triangle"},
            {135, "\\pi", "pi"},
            {136, "\\.d", "partial derivative"},
            {137, "\\<=", "less or equal"},
            {138, "\\>=", "greater or equal"},
            {139, "\\=/", "not equal"},
            {140, "\\Ga", "alpha"},
            {141, "\\->", "right arrow"},
            {142, "\\<-", "left arrow"},
            {143, "\\|v", "down arrow"},
            {144, "\\|^", "up arrow"},
            {145, "\\Gg", "gamma"},
            {146, "\\Gd", "delta"},
            {147, "\\Ge", "epsilon"},
            {148, "\\Gn", "eta"},
            {149, "\\Gh", "theta"},
            {150, "\\Gl", "lambda"},
            {151, "\\Gr", "rho"},
            {152, "\\Gs", "small sigma"},
            {153, "\\Gt", "tau"},
            {154, "\\Gw", "small omega"},
            {155, "\\GD", "capital delta"},
            {156, "\\PI", "capital pi"},
            {157, "\\GW", "capital omega"},
            {158, "\\[]", "solid square"},
            {159, "\\oo", "infinity"},
            {171, "\\<<", "program open"},
            {176, "\\^o", "degree"},
            {181, "\\Gm", "mu"},
            {187, "\\>>", "program close"},
            {215, "\\.x", "times"},
            {216, "\\O/", "empty set"},
            {223, "\\Gb", "beta"},
            {247, "\\:-", "divide"},
        };
        // 40 rows are the 32 codes from 128 to 159 plus 8 higher ones. A row lost or added while
        // editing the table shows here.
        QCOMPARE(std::size(manual), size_t(40));
        int listed = 0;
        for (int code = 128; code < 256; ++code) {
            // The decimal form is the default and a matching row below replaces it. Codes from 128
            // on have three digits already, so no padding is needed.
            QByteArray escape = "\\" + QByteArray::number(code);
            QByteArray name = "\\ddd " + QByteArray::number(code);
            for (const auto &row : manual) {
                if (row.code == code) {
                    escape = row.escape;
                    name = QByteArray::number(code) + ' ' + row.character;
                    ++listed;
                }
            }
            QTest::newRow(name.constData()) << code << escape;
        }
        // Every match was counted, so 40 means that the loop reached each row of the table; a code
        // outside 128 to 255 would leave the count short.
        QCOMPARE(listed, 40);
    }

    void calculatorsOwnTable()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, escape);
        const QByteArray character(1, char(code));
        // A digraph escape has three characters, such as \<<, and a decimal one has four, such as
        // \160.
        const bool isDigraph = escape.size() == 3;
        QCOMPARE(digraphOf(quint8(code)),
                 isDigraph ? std::optional<QByteArray>(escape.mid(1)) : std::nullopt);
        QCOMPARE(translateToAscii(character), Header + escape);
        const AsciiTranslation from = translateFromAscii(escape);
        QVERIFY(from.status.isOk());
        QCOMPARE(from.text, character);
        // The calculator reads "\ddd" for every code, digraph or not.
        QCOMPARE(translateFromAscii("\\" + QByteArray::number(code)).text, character);
        // Mode 2 translates 128 to 159 only.
        const QByteArray mode2 = "%%HP: T(2);\r\n" + escape;
        // For 141 the escape \-> gives the character; for 171 the escape \<< stays three
        // characters of text.
        QCOMPARE(translateFromAscii(mode2).text, code < 160 ? character : escape);
        // To follows the mode of the header it is given: in mode 2 it writes 141 as \-> but 171 as
        // the raw byte 0xAB.
        QCOMPARE(translateToAscii(character, translateFromAscii(mode2).header.value()),
                 "%%HP: T(2);\r\n" + (code < 160 ? escape : character));
    }

    // "\ddd" below 128, as the calculator's mode 3 reads it: the code itself,
    // except NUL and CR, which a line here cannot hold, and LF, the
    // calculator's line end.
    void decimalBelow128_data()
    {
        QTest::addColumn<int>("code");
        // Makes 125 rows. The codes left out behave differently: \010 gives CR LF, while \000 and
        // \013 are refused.
        for (int code = 1; code < 128; ++code) {
            if (code != 10 && code != 13)
                QTest::newRow(qPrintable(QString::asprintf("\\%03d", code))) << code;
        }
    }

    void decimalBelow128()
    {
        QFETCH(int, code);
        // Pads to three digits, so 7 is written \007; a shorter number would not be an escape.
        const QByteArray escape = QString::asprintf("\\%03d", code).toLatin1();
        const QByteArray character(1, char(code));
        QCOMPARE(translateFromAscii(escape).text, character);
        // The limit of mode 2 is an upper one: codes below 128 are translated there too.
        QCOMPARE(translateFromAscii("%%HP: T(2);\r\n" + escape).text, character);
        // Modes 0 and 1 translate no escapes.
        QCOMPARE(translateFromAscii("%%HP: T(1);\r\n" + escape).text, escape);
        QCOMPARE(translateFromAscii("%%HP: T(0);\r\n" + escape).text, escape);
    }

    void escapesAsTheCalculatorReadsThem_data()
    {
        QTest::addColumn<QByteArray>("ascii");
        QTest::addColumn<QByteArray>("calculator");
        QTest::newRow("\\010 is a line end") << QByteArray("a\\010b") << QByteArray("a\r\nb");
        QTest::newRow("\\123 is a brace") << QByteArray("\\123 1 }") << QByteArray("{ 1 }");
        // The backslash made from \092 does not start a new escape, so the result is the three
        // characters \<< and not code 171.
        QTest::newRow("\\092 is a backslash") << QByteArray("\\092<<") << QByteArray("\\<<");
        // A zero is accepted for the letter O when reading; both forms give 0xD8, code 216.
        QTest::newRow("\\0/ with a zero") << QByteArray("\\0/ \\O/") << QByteArray("\xD8 \xD8");
        // 216 is above 159, so mode 2 leaves this form alone as well.
        QTest::newRow("\\0/ in mode 2 stays") << QByteArray("%%HP: T(2);\r\n\\0/") << QByteArray("\\0/");
        // The two sides of the mode 2 limit: \159 becomes 0x9F and \160 stays as written.
        QTest::newRow("\\159 in mode 2")
            << QByteArray("%%HP: T(2);\r\n\\159\\160") << QByteArray("\x9F\\160");
    }

    void escapesAsTheCalculatorReadsThem()
    {
        QFETCH(QByteArray, ascii);
        QFETCH(QByteArray, calculator);
        const AsciiTranslation from = translateFromAscii(ascii);
        QVERIFY(from.status.isOk());
        QCOMPARE(from.text, calculator);
    }

    void codesALineCannotHoldAreRefused_data()
    {
        QTest::addColumn<QByteArray>("ascii");
        QTest::addColumn<QString>("error");
        QTest::newRow("NUL") << QByteArray("%%HP: T(3);\r\n\\<< 1\r\n\\000 \\>>")
                             << QStringLiteral("Line 3 holds \\000, a NUL that would end the text; "
                                               "nothing was translated");
        QTest::newRow("NUL in mode 2") << QByteArray("%%HP: T(2);\r\n\\000")
                                       << QStringLiteral("Line 2 holds \\000, a NUL that would end "
                                                         "the text; nothing was translated");
        // \013 is refused even with \010 right behind it; the two are not joined into one CR LF.
        QTest::newRow("CR") << QByteArray("\\<< \\013\\010")
                            << QStringLiteral("Line 1 holds \\013, a carriage return that a line "
                                              "here cannot hold (lines end in CR LF); nothing was "
                                              "translated");
    }

    void codesALineCannotHoldAreRefused()
    {
        QFETCH(QByteArray, ascii);
        QFETCH(QString, error);
        const AsciiTranslation from = translateFromAscii(ascii);
        QVERIFY(!from.status.isOk());
        QCOMPARE(from.status.errorText(), error);
        QCOMPARE(from.text, ascii);
        // No header is reported after a refusal, not even for the rows whose input starts with a
        // good one.
        QVERIFY(!from.header);
    }

    // From then To gives back the header as it stood, its angle mode and
    // fraction mark with it: the calculator reads "1,5" and "\<)90" by them.
    void headerIsKept_data()
    {
        QTest::addColumn<QByteArray>("ascii");
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<int>("mode");
        QTest::newRow("degrees, comma") << QByteArray("%%HP: T(3)A(D)F(,);\r\n\\<< 1,5 \\<)90 \\>>")
                                        << QByteArray("%%HP: T(3)A(D)F(,);") << 3;
        QTest::newRow("grads") << QByteArray("%%HP: T(3)A(G)F(.);\r\n'\\GS(X)'")
                               << QByteArray("%%HP: T(3)A(G)F(.);") << 3;
        QTest::newRow("no A or F") << QByteArray("%%HP: T(3);\r\n\\pi") << QByteArray("%%HP: T(3);") << 3;
        QTest::newRow("no fields") << QByteArray("%%HP:;\r\n\\->") << QByteArray("%%HP:;") << 3;
        // The unknown field X(1) is kept in fields. The blanks after the semicolon are not part of
        // fields, yet the round trip must bring them back. The raw 0xAB also returns as a raw
        // byte, since mode 2 does not escape 171.
        QTest::newRow("blanks and more") << QByteArray("%%HP: T(2)A(R)F(.) X(1);  \r\n\\-> \xAB")
                                         << QByteArray("%%HP: T(2)A(R)F(.) X(1);") << 2;
        QTest::newRow("text on the header's line")
            << QByteArray("%%HP: T(3)A(D)F(,); \\<< 1 \\>>") << QByteArray("%%HP: T(3)A(D)F(,);") << 3;
        // This row and the next one translate to the same text, with single backslashes. Only the
        // header returned by From can tell To whether to write them single, as here, or doubled,
        // as there.
        QTest::newRow("backslashes left alone")
            << QByteArray("%%HP: T(3);\r\n\\zz C:\\DIR \\<< \\") << QByteArray("%%HP: T(3);") << 3;
        QTest::newRow("backslashes doubled") << QByteArray("%%HP: T(3);\r\n\\\\zz C:\\\\DIR \\<< \\\\")
                                             << QByteArray("%%HP: T(3);") << 3;
        QTest::newRow("mode 1") << QByteArray("%%HP: T(1)A(D)F(.);\r\n\\<< \xAB")
                                << QByteArray("%%HP: T(1)A(D)F(.);") << 1;
        QTest::newRow("mode 0") << QByteArray("%%HP: T(0)A(D)F(.);\r\n\\<< \xAB")
                                << QByteArray("%%HP: T(0)A(D)F(.);") << 0;
        // The three bytes of the mark are skipped before the header and are missing from fields.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF%%HP: T(3)A(D)F(,);\r\n\\<<")
                                         << QByteArray("%%HP: T(3)A(D)F(,);") << 3;
    }

    void headerIsKept()
    {
        QFETCH(QByteArray, ascii);
        QFETCH(QByteArray, fields);
        QFETCH(int, mode);
        QVERIFY(startsWithAsciiHeader(ascii));
        const AsciiTranslation from = translateFromAscii(ascii);
        QVERIFY(from.status.isOk());
        // Has to pass before the header is dereferenced below; QVERIFY leaves the function when it
        // fails.
        QVERIFY(from.header);
        QCOMPARE(from.header->fields, fields);
        QCOMPARE(int(from.header->mode), mode);
        // The mark is no part of the text; everything else comes back.
        const QByteArray withoutMark = ascii.startsWith("\xEF\xBB\xBF") ? ascii.mid(3) : ascii;
        // Compares the whole input, so spacing, line break, raw bytes and the style of the
        // backslashes must all return, not just the fields.
        QCOMPARE(translateToAscii(from.text, *from.header), withoutMark);
    }

    void textStartingWithABlankAfterAHeaderOnTheSameLine()
    {
        // \032 is a blank and \010 a line end, so the text begins with a blank that was written as
        // an escape.
        const AsciiTranslation from = translateFromAscii("%%HP: T(3);\\032x\\010");
        QCOMPARE(from.text, QByteArray(" x\r\n"));
        QVERIFY(!from.header->lineBreak);
        const QByteArray ascii = translateToAscii(from.text, *from.header);
        // Written straight after the semicolon, the blank would be dropped as part of the header
        // line. To therefore adds a line break although the input had none, and the text survives
        // a second reading.
        QCOMPARE(ascii, QByteArray("%%HP: T(3);\r\n x\r\n"));
        QCOMPARE(translateFromAscii(ascii).text, from.text);
    }

    void noHeaderMeansNoneRemembered()
    {
        QVERIFY(!translateFromAscii("\\<< 1 \\>>").header);
        QVERIFY(!startsWithAsciiHeader("\\<< 1 \\>>"));
        QVERIFY(!startsWithAsciiHeader("\xEF\xBB\xBF\\<<"));
        // Even one blank before %%HP: makes it ordinary text.
        QVERIFY(!startsWithAsciiHeader(" %%HP: T(3);"));
        // A mark without a header stays part of the text.
        QCOMPARE(translateFromAscii("\xEF\xBB\xBF\\<<").text, QByteArray("\xEF\xBB\xBF\xAB"));
    }

    // To then From gives back every code but NUL, in every mode.
    void roundTripInEveryMode_data()
    {
        QTest::addColumn<QByteArray>("header");
        for (const char *header : {"%%HP: T(0);", "%%HP: T(1);", "%%HP: T(2);", "%%HP: T(3);"})
            QTest::newRow(header) << QByteArray(header);
    }

    void roundTripInEveryMode()
    {
        QFETCH(QByteArray, header);
        // Translating a header with an empty body is how the test gets an AsciiHeader for each
        // mode.
        const AsciiHeader own = translateFromAscii(header + "\r\n").header.value();
        // The added tail looks like escapes but is plain text. In modes 2 and 3 To must protect
        // its backslashes; in modes 0 and 1 it must leave them alone, as From would not undo a
        // doubling there.
        const QByteArray codes = allCodesButNul() + "\\\\ \\<< \\171 \\\\";
        const AsciiTranslation back = translateFromAscii(translateToAscii(codes, own));
        QVERIFY(back.status.isOk());
        QCOMPARE(back.text, codes);
        QCOMPARE(back.header->fields, header);
    }
};

QTEST_GUILESS_MAIN(TestAsciiTransfer)
#include "tst_asciitransfer.moc"
