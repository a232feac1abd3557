// SPDX-License-Identifier: MIT
#include "textsearch.h"

#include <QTest>

// Finding a text forwards with wrap-around, with case and whole words.
class TestTextSearch : public QObject
{
    Q_OBJECT

private slots:
    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("wrapped");
        const QString text = QStringLiteral("DUP dup DUP2 «DUP»");
        QTest::newRow("first") << text << "DUP" << 0 << false << false << 0 << false;
        QTest::newRow("any case") << text << "DUP" << 1 << false << false << 4 << false;
        QTest::newRow("match case") << text << "DUP" << 1 << true << false << 8 << false;
        QTest::newRow("whole word skips DUP2") << text << "DUP" << 5 << true << true << 14 << false;
        QTest::newRow("wraps to the start") << text << "dup" << 5 << true << false << 4 << true;
        QTest::newRow("not there") << text << "SWAP" << 0 << false << false << -1 << false;
        QTest::newRow("empty needle") << text << "" << 0 << false << false << -1 << false;
        QTest::newRow("calculator characters")
            << QStringLiteral("« → a b »") << QStringLiteral("→") << 0 << true << true << 2 << false;
        QTest::newRow("after a quote")
            << QStringLiteral("'→LIST'") << QStringLiteral("→LIST") << 0 << true << true << 1 << false;
    }

    void find()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(int, from);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        SearchOptions options;
        options.matchCase = matchCase;
        options.wholeWord = wholeWord;
        const TextMatch match = findText(text, needle, from, options);
        QTEST(int(match.start), "start");
        QTEST(match.wrapped, "wrapped");
        QCOMPARE(match.found(), match.start >= 0);
        if (match.found()) {
            QCOMPARE(match.length, needle.size());
            QVERIFY(matchesAt(text, needle, match.start, options));
        }
    }

    void findAllDoesNotOverlap()
    {
        const SearchOptions options;
        QCOMPARE(findAll(QStringLiteral("aaaa"), QStringLiteral("aa"), options),
                 QList<qsizetype>({0, 2}));
        SearchOptions whole;
        whole.wholeWord = true;
        QCOMPARE(findAll(QStringLiteral("X X1 {X}"), QStringLiteral("X"), whole),
                 QList<qsizetype>({0, 6}));
        QVERIFY(findAll(QStringLiteral("abc"), QString(), options).isEmpty());
        QVERIFY(!matchesAt(QStringLiteral("ab"), QStringLiteral("abc"), 0, options));
    }
};

QTEST_GUILESS_MAIN(TestTextSearch)
#include "tst_textsearch.moc"
