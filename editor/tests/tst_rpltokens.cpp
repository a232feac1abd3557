// SPDX-License-Identifier: MIT
#include "rpltokens.h"

#include <QTest>

Q_DECLARE_METATYPE(QList<RplSpan>)

namespace {

RplSpan span(int start, int length, RplKind kind)
{
    return {start, length, kind};
}

} // namespace

// The coloured parts of RPL lines.
class TestRplTokens : public QObject
{
    Q_OBJECT

private slots:
    void spans_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<RplSpan>>("expected");
        QTest::addColumn<int>("endState");
        const auto normal = int(RplLineState::Normal);
        const auto inString = int(RplLineState::InString);
        QTest::newRow("program") << QStringLiteral("« \u2192 x 'x^2' DUP + »") << normal
                                 << QList<RplSpan>{span(0, 1, RplKind::Delimiter),
                                                   span(2, 1, RplKind::Command),
                                                   span(6, 5, RplKind::QuotedName),
                                                   span(12, 3, RplKind::Command),
                                                   span(16, 1, RplKind::Command),
                                                   span(18, 1, RplKind::Delimiter)}
                                 << normal;
        QTest::newRow("numbers") << QStringLiteral("12 -1.5E-3 .5 #FFh 1E x2 #") << normal
                                 << QList<RplSpan>{span(0, 2, RplKind::Number),
                                                   span(3, 7, RplKind::Number),
                                                   span(11, 2, RplKind::Number),
                                                   span(14, 4, RplKind::Number)}
                                 << normal;
        QTest::newRow("string goes on")
            << QStringLiteral("1 \"ab") << normal
            << QList<RplSpan>{span(0, 1, RplKind::Number), span(2, 3, RplKind::String)} << inString;
        QTest::newRow("string ends")
            << QStringLiteral("cd\" SWAP") << inString
            << QList<RplSpan>{span(0, 3, RplKind::String), span(4, 4, RplKind::Command)} << normal;
        QTest::newRow("whole line in a string")
            << QStringLiteral("« DUP") << inString << QList<RplSpan>{span(0, 5, RplKind::String)}
            << inString;
        QTest::newRow("comments") << QStringLiteral("@ DUP @ DROP @ rest \"") << normal
                                  << QList<RplSpan>{span(0, 7, RplKind::Comment),
                                                    span(8, 4, RplKind::Command),
                                                    span(13, 8, RplKind::Comment)}
                                  << normal;
        QTest::newRow("brackets end words")
            << QStringLiteral("{DUP}") << normal
            << QList<RplSpan>{span(0, 1, RplKind::Delimiter), span(1, 3, RplKind::Command),
                              span(4, 1, RplKind::Delimiter)}
            << normal;
        QTest::newRow("empty line in a string") << QString() << inString << QList<RplSpan>{} << inString;
        QTest::newRow("lower case is a name")
            << QStringLiteral("dup Dup") << normal << QList<RplSpan>{} << normal;
    }

    void spans()
    {
        QFETCH(QString, line);
        QFETCH(int, state);
        QList<RplSpan> found;
        const RplLineState end = rplSpans(line, RplLineState(state), found);
        QFETCH(QList<RplSpan>, expected);
        QCOMPARE(found.size(), expected.size());
        for (qsizetype i = 0; i < found.size(); ++i) {
            QCOMPARE(found.at(i).start, expected.at(i).start);
            QCOMPARE(found.at(i).length, expected.at(i).length);
            QCOMPARE(int(found.at(i).kind), int(expected.at(i).kind));
        }
        QTEST(int(end), "endState");
    }

    void commands()
    {
        for (const char16_t *word : {u"DUP", u"\u2192LIST", u"\u03A3+", u"IFERR", u"STO+", u"XSEND"})
            QVERIFY2(isRplCommand(QStringView(word)), qPrintable(QString::fromUtf16(word)));
        for (const char16_t *word : {u"dup", u"DUPX", u"", u"LIST"})
            QVERIFY(!isRplCommand(QStringView(word)));
    }
};

QTEST_GUILESS_MAIN(TestRplTokens)
#include "tst_rpltokens.moc"
