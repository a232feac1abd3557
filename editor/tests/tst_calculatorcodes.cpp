// SPDX-License-Identifier: MIT
#include "calculatorcodes.h"

#include <QTest>

class TestCalculatorCodes : public QObject
{
    Q_OBJECT

private slots:
    void mapsCodesAsTheCalculatorShowsThem_data();
    void mapsCodesAsTheCalculatorShowsThem();
    void everyCodeRoundTrips();
    void bytesRoundTripThroughText();
    void lineBreaksBecomeCrLf_data();
    void lineBreaksBecomeCrLf();
    void toCalculatorText_data();
    void toCalculatorText();
    void clipboardTextHasTheUsualCharacters_data();
    void clipboardTextHasTheUsualCharacters();
    void textToCalculatorBytesReplacesUnknownCharacters();
};

void TestCalculatorCodes::mapsCodesAsTheCalculatorShowsThem_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("unicode");
    QTest::newRow("0 box") << 0 << 0xE000;
    QTest::newRow("8 box") << 8 << 0xE008;
    QTest::newRow("9 tab") << 9 << 0x0009;
    QTest::newRow("10 line feed") << 10 << 0x000A;
    QTest::newRow("11 box") << 11 << 0xE00B;
    QTest::newRow("12 box") << 12 << 0xE00C;
    QTest::newRow("13 carriage return") << 13 << 0x000D;
    QTest::newRow("14 box") << 14 << 0xE00E;
    QTest::newRow("30 box") << 30 << 0xE01E;
    QTest::newRow("31 ellipsis") << 31 << 0x2026;
    QTest::newRow("32 space") << 32 << 0x0020;
    QTest::newRow("126 tilde") << 126 << 0x007E;
    QTest::newRow("127 shaded box") << 127 << 0x2592;
    QTest::newRow("128 measured angle") << 128 << 0x2221;
    QTest::newRow("129 x macron") << 129 << 0xE081;
    QTest::newRow("130 nabla") << 130 << 0x2207;
    QTest::newRow("133 sigma") << 133 << 0x03A3;
    QTest::newRow("134 triangle") << 134 << 0x25B6;
    QTest::newRow("141 right arrow") << 141 << 0x2192;
    QTest::newRow("145 gamma") << 145 << 0x03B3;
    QTest::newRow("155 delta") << 155 << 0x0394;
    QTest::newRow("158 black square") << 158 << 0x25A0;
    QTest::newRow("159 infinity") << 159 << 0x221E;
    QTest::newRow("160 no-break space") << 160 << 0x00A0;
    QTest::newRow("181 micro") << 181 << 0x00B5;
    QTest::newRow("255 y diaeresis") << 255 << 0x00FF;
}

void TestCalculatorCodes::mapsCodesAsTheCalculatorShowsThem()
{
    QFETCH(int, code);
    QFETCH(int, unicode);
    QCOMPARE(calculatorCodeToUnicode(quint8(code)).unicode(), char16_t(unicode));
}

void TestCalculatorCodes::everyCodeRoundTrips()
{
    for (int code = 0; code < 256; ++code) {
        const std::optional<quint8> back = unicodeToCalculatorCode(calculatorCodeToUnicode(quint8(code)));
        QVERIFY2(back.has_value(), qPrintable(QString::number(code)));
        QCOMPARE(int(*back), code);
    }
}

void TestCalculatorCodes::bytesRoundTripThroughText()
{
    QByteArray bytes;
    for (int code = 0; code < 256; ++code) {
        if (code != '\r' && code != '\n')
            bytes += char(code);
        if (code % 64 == 0)
            bytes += "\r\n";
    }
    const QString text = calculatorBytesToText(bytes);
    QCOMPARE(text.size(), 254 + 4); // one character per byte, one per CR LF
    QCOMPARE(text.count(QLatin1Char('\n')), 4);
    QCOMPARE(textToCalculatorBytes(text), bytes);
}

void TestCalculatorCodes::lineBreaksBecomeCrLf_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("line feed") << QStringLiteral("a\nb");
    QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b");
    QTest::newRow("line separator") << QStringLiteral("a\u2028b");
}

void TestCalculatorCodes::lineBreaksBecomeCrLf()
{
    QFETCH(QString, text);
    QCOMPARE(textToCalculatorBytes(text), QByteArray("a\r\nb"));
}

void TestCalculatorCodes::toCalculatorText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QString calculatorCharacters;
    for (int code = 1; code < 256; ++code) {
        if (code != '\r')
            calculatorCharacters += calculatorCodeToUnicode(quint8(code));
    }
    QTest::newRow("calculator characters kept") << calculatorCharacters << calculatorCharacters;
    QTest::newRow("no code") << QStringLiteral("1\u20AC + \u4E2D") << QStringLiteral("1? + ?");
    QTest::newRow("control characters are their codes")
        << QStringLiteral("a\u0001b\u000C\u001E") << QStringLiteral("a\uE001b\uE00C\uE01E");
    QTest::newRow("code 0 as a box ends the text")
        << QStringLiteral("ab\uE000cd") << QStringLiteral("ab");
    QTest::newRow("NUL ends the text")
        << (QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")) << QStringLiteral("ab");
    QTest::newRow("x with a combining macron")
        << QStringLiteral("x\u0304+y\u0304") << QStringLiteral("\uE081+y?");
    QTest::newRow("soft hyphen") << QStringLiteral("a\u00ADb") << QStringLiteral("a\uE0ADb");
    QTest::newRow("character beyond the basic plane")
        << QStringLiteral("a\U0001F600b") << QStringLiteral("a?b");
    QTest::newRow("lone surrogate")
        << QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b") << QStringLiteral("a?b");
    QTest::newRow("look-alikes") << QStringLiteral("\u2220\u2211\u2019\u2212")
                                 << QStringLiteral("\u2221\u03A3'-");
    QTest::newRow("line breaks") << QStringLiteral("a\r\nb\rc\nd\u2029e")
                                 << QStringLiteral("a\nb\nc\nd\ne");
}

void TestCalculatorCodes::toCalculatorText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::toCalculatorText(text), expected);
}

void TestCalculatorCodes::clipboardTextHasTheUsualCharacters_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("control codes") << QByteArray("\x01\x08\x0B\x0C\x0E\x1E")
                                   << QStringLiteral("\u0001\u0008\u000B\u000C\u000E\u001E");
    QTest::newRow("x bar") << QByteArray("\x81") << QStringLiteral("x\u0304");
    QTest::newRow("soft hyphen") << QByteArray("\xAD") << QStringLiteral("\u00AD");
    QTest::newRow("line break, tab, ellipsis")
        << QByteArray("a\r\n\t\x1F") << QStringLiteral("a\n\t\u2026");
    QTest::newRow("code 0 ends it") << QByteArray("ab\0cd", 5) << QStringLiteral("ab");
}

void TestCalculatorCodes::clipboardTextHasTheUsualCharacters()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(calculatorBytesToClipboardText(bytes), text);
}

void TestCalculatorCodes::textToCalculatorBytesReplacesUnknownCharacters()
{
    QCOMPARE(textToCalculatorBytes(QStringLiteral("\u2220x\u20AC\U0001F600\u00FF")),
             QByteArray("\x80x??\xFF"));
}

QTEST_GUILESS_MAIN(TestCalculatorCodes)
#include "tst_calculatorcodes.moc"
