// SPDX-License-Identifier: MIT
#include "delimiters.h"

#include <QTest>

// The nesting of « », { }, [ ], ( ), " " and ' ' in RPL text.
class TestDelimiters : public QObject
{
    Q_OBJECT

private slots:
    void check_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position"); // -1: all matched
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::newRow("empty") << QString() << -1 << 0 << 0;
        QTest::newRow("nested program")
            << QStringLiteral("« { 1 [ 2 ] } ( 3 , 4 ) 'A+B' »") << -1 << 0 << 0;
        QTest::newRow("missing » at the end") << QStringLiteral("« 1\n« 2 »\n") << 0 << 1 << 1;
        QTest::newRow("stray »") << QStringLiteral("1 2 »") << 4 << 1 << 5;
        QTest::newRow("missing } inside «") << QStringLiteral("«\n { 1 2\n»") << 3 << 2 << 2;
        QTest::newRow("delimiters in a string") << QStringLiteral("« \"}» {\" »") << -1 << 0 << 0;
        QTest::newRow("string over lines") << QStringLiteral("\"a\n«\" 1") << -1 << 0 << 0;
        QTest::newRow("unclosed string") << QStringLiteral("« \"abc »") << 2 << 1 << 3;
        QTest::newRow("comment to line end") << QStringLiteral("« @ { ( \n 1 »") << -1 << 0 << 0;
        QTest::newRow("comment between @") << QStringLiteral("« @ } @ { »") << 8 << 1 << 9;
        QTest::newRow("quote ends with its line") << QStringLiteral("« 'A+B\n»") << 2 << 1 << 3;
        QTest::newRow("bracket open in quote") << QStringLiteral("'(A+B' ") << 1 << 1 << 2;
        QTest::newRow("quote and string marks in a quote")
            << QStringLiteral("'A\"B@' \"x\n'\"") << -1 << 0 << 0;
        QTest::newRow("quote over a line in a string") << QStringLiteral("'\"\n\"o'") << 0 << 1 << 1;
        QTest::newRow("» inside a quote is stray") << QStringLiteral("« 'A » B' »") << 5 << 1 << 6;
        QTest::newRow("parentheses in quote") << QStringLiteral("'SIN(X)'") << -1 << 0 << 0;
    }

    void check()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        const DelimiterFault fault = checkDelimiters(text);
        QCOMPARE(fault.position, qsizetype(position));
        QCOMPARE(fault.isOk(), position < 0);
        if (position >= 0) {
            QCOMPARE(fault.delimiter, text.at(position));
            QTEST(fault.line, "line");
            QTEST(fault.column, "column");
        }
    }

    void partner_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("partner");
        const QString program = QStringLiteral("« { 1 } 'X' \"s»\" »");
        QTest::newRow("« to »") << program << 0 << 17;
        QTest::newRow("» to «") << program << 17 << 0;
        QTest::newRow("{ to }") << program << 2 << 6;
        QTest::newRow("quote pair") << program << 8 << 10;
        QTest::newRow("string quotes") << program << 12 << 15;
        QTest::newRow("» inside a string") << program << 14 << -1;
        QTest::newRow("no delimiter") << program << 4 << -1;
        QTest::newRow("out of range") << program << 99 << -1;
        QTest::newRow("unmatched, later pairs still count") << QStringLiteral("} « »") << 2 << 4;
        QTest::newRow("without partner") << QStringLiteral("« 1") << 0 << -1;
        QTest::newRow("in a comment") << QStringLiteral("@ « @ « »") << 2 << -1;
    }

    void partner()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QTEST(int(matchingDelimiter(text, position)), "partner");
    }
};

QTEST_GUILESS_MAIN(TestDelimiters)
#include "tst_delimiters.moc"
