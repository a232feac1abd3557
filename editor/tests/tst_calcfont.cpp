// SPDX-License-Identifier: MIT
#include "calcfont.h"
#include "calculatorcodes.h"

#include <QFontInfo>
#include <QPainterPath>
#include <QRawFont>
#include <QTest>

#include <vector>

// Checks that the calculator font registers, is found under its family name and draws the
// calculator's characters itself. initTestCase, which Qt Test runs first, registers the font and
// loads it at 32 pixels into m_rawFont; the glyph tests read that raw font because it does not
// fall back to other fonts as QFont does.
class TestCalcFont : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fontIsFoundByItsFamily();
    void calculatorFontHasThePixelSize();
    void drawsEveryCalculatorCharacter_data();
    void drawsEveryCalculatorCharacter();
    void controlCodesLookDifferent();
    void keepsTheLicenceRecords();
    void registeringAgainDoesNoHarm();

private:
    QRawFont m_rawFont;
};

void TestCalcFont::initTestCase()
{
    QVERIFY(registerCalculatorFont());
    m_rawFont = QRawFont::fromFont(calculatorFont(32));
    QVERIFY(m_rawFont.isValid());
    // Font matching may silently pick a substitute, so a valid raw font alone would not prove that
    // the right one was loaded.
    QCOMPARE(m_rawFont.familyName(), QStringLiteral("ZU48Zuro"));
}

void TestCalcFont::fontIsFoundByItsFamily()
{
    const QFontInfo info(QFont(QStringLiteral("ZU48Zuro")));
    QCOMPARE(info.family(), QStringLiteral("ZU48Zuro"));
    QVERIFY(info.fixedPitch());
    QCOMPARE(calculatorFontFamily(), QStringLiteral("ZU48Zuro"));
}

void TestCalcFont::calculatorFontHasThePixelSize()
{
    const QFontInfo info(calculatorFont(20));
    QCOMPARE(info.family(), QStringLiteral("ZU48Zuro"));
    QCOMPARE(info.pixelSize(), 20);
    QVERIFY(info.fixedPitch());
}

void TestCalcFont::drawsEveryCalculatorCharacter_data()
{
    QTest::addColumn<int>("code");
    for (int code = 0; code < 256; ++code) {
        // Tab, LF and CR get no row, which leaves 253.
        if (code != '\t' && code != '\n' && code != '\r')
            QTest::addRow("%d", code) << code;
    }
}

void TestCalcFont::drawsEveryCalculatorCharacter()
{
    QFETCH(int, code);
    const QChar character = calculatorCodeToUnicode(quint8(code));
    // The font's own glyphs; fallback fonts do not count.
    QVERIFY(m_rawFont.supportsCharacter(character));

    const QList<quint32> glyphs = m_rawFont.glyphIndexesForString(QString(character));
    QCOMPARE(glyphs.size(), 1);
    const QList<quint32> reference = m_rawFont.glyphIndexesForString(QStringLiteral("x"));
    QCOMPARE(m_rawFont.advancesForGlyphIndexes(glyphs),
             m_rawFont.advancesForGlyphIndexes(reference)); // one cell wide
    // The blank and code 160 have empty outlines, so only their width is checked.
    if (code != ' ' && code != 160)
        QVERIFY(!m_rawFont.pathForGlyph(glyphs.first()).isEmpty());
}

void TestCalcFont::controlCodesLookDifferent()
{
    std::vector<QPainterPath> outlines;
    for (int code = 0; code < 31; ++code) {
        // Uses calculatorCodeGlyph, so tab, LF and CR are covered here as well.
        const QChar glyph = calculatorCodeGlyph(quint8(code));
        QVERIFY(m_rawFont.supportsCharacter(glyph));
        const QPainterPath outline = m_rawFont.pathForGlyph(
            m_rawFont.glyphIndexesForString(QString(glyph)).first());
        // Compares with all earlier outlines; a shared shape would make two codes look alike.
        for (const QPainterPath &other : outlines)
            QVERIFY2(outline != other, qPrintable(QString::number(code)));
        outlines.push_back(outline);
    }
}

void TestCalcFont::keepsTheLicenceRecords()
{
    // Windows name records are UTF-16, big-endian.
    QByteArray licence;
    // Puts a zero byte before each ASCII character: P becomes 00 50.
    for (const char ch : QByteArray("Permission is hereby granted, free of charge"))
        licence.append('\0').append(ch);
    QVERIFY(m_rawFont.fontTable("name").contains(licence));
}

void TestCalcFont::registeringAgainDoesNoHarm()
{
    // A repeated call must also report success and leave the family usable.
    QVERIFY(registerCalculatorFont());
    QCOMPARE(QFontInfo(calculatorFont(16)).family(), QStringLiteral("ZU48Zuro"));
}

// Fonts need a GUI application object, which this macro creates.
QTEST_MAIN(TestCalcFont)
#include "tst_calcfont.moc"
