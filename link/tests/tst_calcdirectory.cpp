// SPDX-License-Identifier: MIT
#include "calcdirectory.h"

#include <QTest>

class TestCalcDirectory : public QObject
{
    Q_OBJECT
private slots:
    void pathLine_data();
    void pathLine();
    void variableLine_data();
    void variableLine();
    void wholeReplyKeepsEveryLine();
    void lineEnds_data();
    void lineEnds();
};

void TestCalcDirectory::pathLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("hasPath");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("freeMemory");

    QTest::newRow("home") << QByteArray("{ HOME }  31412.5") << true << QByteArray("HOME")
                          << QByteArray("31412.5");
    QTest::newRow("sub-directory") << QByteArray("{ HOME DIR1 ABC } 1024") << true
                                   << QByteArray("HOME/DIR1/ABC") << QByteArray("1024");
    QTest::newRow("no free memory")
        << QByteArray("{ HOME }") << true << QByteArray("HOME") << QByteArray();
    QTest::newRow("calculator characters") << QByteArray("{ HOME \x8d\x85X }\t99") << true
                                           << QByteArray("HOME/\x8d\x85X") << QByteArray("99");
    QTest::newRow("brace not closed")
        << QByteArray("{ HOME 31412") << false << QByteArray() << QByteArray();
    QTest::newRow("not a figure after")
        << QByteArray("{ HOME } lots") << false << QByteArray() << QByteArray();
    QTest::newRow("a variable first")
        << QByteArray("A 10 Real Number 1234") << false << QByteArray() << QByteArray();
}

void TestCalcDirectory::pathLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, hasPath);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, freeMemory);

    const CalcDirectory directory = parseDirectoryReply(line + "\r\n");
    QCOMPARE(directory.hasPath, hasPath);
    QCOMPARE(directory.path.join('/'), path);
    QCOMPARE(directory.freeMemory, freeMemory);
    // A line that is no path is kept as a line of the list.
    QCOMPARE(directory.lines.size(), hasPath ? 0 : 1);
}

void TestCalcDirectory::variableLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("size");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("checksum");

    QTest::newRow("program") << QByteArray("PRG1 23.5 Program 40138") << QByteArray("PRG1")
                             << QByteArray("23.5") << QByteArray("Program") << QByteArray("40138");
    QTest::newRow("type of two words")
        << QByteArray("x 10.5 Real Number 9") << QByteArray("x") << QByteArray("10.5")
        << QByteArray("Real Number") << QByteArray("9");
    QTest::newRow("wide gaps and tabs")
        << QByteArray("  NOTES \t 120   String    7 ") << QByteArray("NOTES") << QByteArray("120")
        << QByteArray("String") << QByteArray("7");
    QTest::newRow("calculator characters in the name")
        << QByteArray("\x8d\x96\x87 5 Directory 0") << QByteArray("\x8d\x96\x87") << QByteArray("5")
        << QByteArray("Directory") << QByteArray("0");
    QTest::newRow("type of three words")
        << QByteArray("L 38 Unit Of Measure 123") << QByteArray("L") << QByteArray("38")
        << QByteArray("Unit Of Measure") << QByteArray("123");
    QTest::newRow("no type") << QByteArray("A 10 1234") << QByteArray() << QByteArray() << QByteArray()
                             << QByteArray();
    QTest::newRow("size not a figure") << QByteArray("A ten Program 1234") << QByteArray()
                                       << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("checksum in hex") << QByteArray("A 10 Program #1A2Bh") << QByteArray()
                                     << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("two points") << QByteArray("A 1.0.5 Program 1") << QByteArray() << QByteArray()
                                << QByteArray() << QByteArray();
}

void TestCalcDirectory::variableLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, size);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, checksum);

    const CalcDirectory directory = parseDirectoryReply("{ HOME } 100\r\n" + line + "\r\n");
    QVERIFY(directory.hasPath);
    QCOMPARE(directory.lines.size(), 1);
    const CalcVariable &variable = directory.lines.first();
    QCOMPARE(variable.name, name);
    QCOMPARE(variable.size, size);
    QCOMPARE(variable.type, type);
    QCOMPARE(variable.checksum, checksum);
    QCOMPARE(variable.parsed(), !name.isEmpty());
    // What did not read stays visible, as it came.
    QCOMPARE(variable.raw, name.isEmpty() ? line : QByteArray());
}

void TestCalcDirectory::wholeReplyKeepsEveryLine()
{
    const QByteArray reply("{ HOME WORK }  20480.5\r\n"
                           "PRG 45.5 Program 1234\r\n"
                           "\r\n"
                           "SUB 60 Directory 0\r\n"
                           "?? garbage\r\n"
                           "{ HOME } 5\r\n");
    const CalcDirectory directory = parseDirectoryReply(reply);
    QCOMPARE(directoryPathText(directory), QByteArray("{ HOME WORK }"));
    QCOMPARE(directory.freeMemory, QByteArray("20480.5"));
    QCOMPARE(directory.lines.size(), 4);
    QCOMPARE(directory.lines.at(0).name, QByteArray("PRG"));
    QVERIFY(!directory.lines.at(0).isDirectory());
    QVERIFY(directory.lines.at(1).isDirectory());
    QCOMPARE(directory.lines.at(2).raw, QByteArray("?? garbage"));
    // Only the first line can be the path.
    QCOMPARE(directory.lines.at(3).raw, QByteArray("{ HOME } 5"));
}

void TestCalcDirectory::lineEnds_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("CR LF") << QByteArray("{ HOME } 1\r\nA 1 Program 2\r\nB 3 String 4\r\n");
    QTest::newRow("LF") << QByteArray("{ HOME } 1\nA 1 Program 2\nB 3 String 4\n");
    QTest::newRow("CR") << QByteArray("{ HOME } 1\rA 1 Program 2\rB 3 String 4\r");
    QTest::newRow("no last line end") << QByteArray("{ HOME } 1\r\nA 1 Program 2\r\nB 3 String 4");
}

void TestCalcDirectory::lineEnds()
{
    QFETCH(QByteArray, reply);
    const CalcDirectory directory = parseDirectoryReply(reply);
    QVERIFY(directory.hasPath);
    QCOMPARE(directory.lines.size(), 2);
    QCOMPARE(directory.lines.at(0).name, QByteArray("A"));
    QCOMPARE(directory.lines.at(1).checksum, QByteArray("4"));
}

QTEST_GUILESS_MAIN(TestCalcDirectory)
#include "tst_calcdirectory.moc"
