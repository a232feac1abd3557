#include "answerpace.h"

#include <QList>
#include <QStringList>
#include <QTest>

namespace {

using std::chrono::microseconds;

// Plays a history on a pace with a window of 500 us: "wN" a block written
// at N us, "eN" a single byte written at N us, "aN" bytes in at N us, "sN"
// a busy wait asked for at N us, "k" a busy wait that found its answer,
// "v" one in vain. The result is the answer to the last "s".
bool play(const QString &history)
{
    AnswerPace pace(microseconds(500));
    const AnswerPace::Clock::time_point start{};
    bool busyWait = false;
    for (const QString &event : history.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const AnswerPace::Clock::time_point at = start + microseconds(event.mid(1).toLongLong());
        switch (event.at(0).toLatin1()) {
        case 'w':
            pace.wrote(at, 132);
            break;
        case 'e':
            pace.wrote(at, 1);
            break;
        case 'a':
            pace.answered(at);
            break;
        case 's':
            busyWait = pace.startBusyWait(at);
            break;
        case 'k':
            pace.busyWaitAnswered();
            break;
        case 'v':
            pace.busyWaitInVain();
            break;
        }
    }
    return busyWait;
}

} // namespace

class TestAnswerPace : public QObject
{
    Q_OBJECT
private slots:
    void busyWaitAfterQuickAnswer_data();
    void busyWaitAfterQuickAnswer();
    void busyWaitOnlyAfterWrite_data();
    void busyWaitOnlyAfterWrite();
    void waitsInVainBackOff();
    void steadyAnswerExpected_data();
    void steadyAnswerExpected();
    void answeredWaitEndsBackOff();
    void busyWaitStartAndDeadline();
};

void TestAnswerPace::busyWaitAfterQuickAnswer_data()
{
    QTest::addColumn<qint64>("answerMicroseconds");
    QTest::addColumn<bool>("busyWait");
    QTest::newRow("at once") << qint64(0) << true;
    QTest::newRow("a pty round trip") << qint64(140) << true;
    QTest::newRow("at the window's end") << qint64(500) << true;
    QTest::newRow("just too late") << qint64(501) << false;
    QTest::newRow("a calculator at 9600 baud") << qint64(140000) << false;
}

void TestAnswerPace::busyWaitAfterQuickAnswer()
{
    QFETCH(qint64, answerMicroseconds);
    QFETCH(bool, busyWait);
    const qint64 next = answerMicroseconds + 10;
    QCOMPARE(play(QStringLiteral("w0 a%1 e%2 s%2").arg(answerMicroseconds).arg(next)), busyWait);
}

void TestAnswerPace::busyWaitOnlyAfterWrite_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<bool>("busyWait");
    QTest::newRow("nothing known") << QStringLiteral("s0") << false;
    QTest::newRow("first write") << QStringLiteral("w0 s0") << false;
    QTest::newRow("answer already in") << QStringLiteral("w0 a100 s100") << false;
    QTest::newRow("bytes without a write") << QStringLiteral("a0 w10 s10") << false;
    QTest::newRow("later bytes are no answer") << QStringLiteral("w0 a100 a5000 w6000 s6000") << true;
    QTest::newRow("quick after slow") << QStringLiteral("w0 a900 w1000 a1100 w1200 s1200") << true;
    QTest::newRow("slow after quick") << QStringLiteral("w0 a100 w200 a900 e1000 s1000") << false;
    QTest::newRow("past the window") << QStringLiteral("w0 a100 w200 s700") << false;
    QTest::newRow("after a wait in vain") << QStringLiteral("w0 a100 w200 s200 v w800 s800") << false;
    QTest::newRow("one quick answer sat out")
        << QStringLiteral("w0 a100 w200 s200 v a800 w900 a950 w1000 s1000") << false;
    QTest::newRow("then tried again")
        << QStringLiteral("w0 a100 w200 s200 v a800 w900 a950 w1000 s1000 a1050 w1100 s1100") << true;
}

void TestAnswerPace::busyWaitOnlyAfterWrite()
{
    QFETCH(QString, history);
    QFETCH(bool, busyWait);
    QCOMPARE(play(history), busyWait);
}

void TestAnswerPace::steadyAnswerExpected_data()
{
    // A block answered 140 ms after it went out: the next block's answer is
    // awaited from 139.75 ms to 140.5 ms after it, not at once.
    QTest::addColumn<QString>("history");
    QTest::addColumn<bool>("busyWait");
    const QString steady = QStringLiteral("w0 a140000 w150000 ");
    QTest::newRow("right after the write") << steady + QStringLiteral("s150000") << false;
    QTest::newRow("too early") << steady + QStringLiteral("s289700") << false;
    QTest::newRow("half a window before") << steady + QStringLiteral("s289750") << true;
    QTest::newRow("when due") << steady + QStringLiteral("s290000") << true;
    QTest::newRow("too late") << steady + QStringLiteral("s290500") << false;
    QTest::newRow("a write of another size") << QStringLiteral("w0 a140000 e150000 s290000") << false;
    QTest::newRow("after a wait in vain")
        << steady + QStringLiteral("s290000 v a295000 w300000 s445000") << false;
    QTest::newRow("the late answer is the new measure")
        << steady + QStringLiteral("s290000 v a295000 w300000 s445000 a445000 w450000 s595000") << true;
}

void TestAnswerPace::steadyAnswerExpected()
{
    QFETCH(QString, history);
    QFETCH(bool, busyWait);
    QCOMPARE(play(history), busyWait);
}

void TestAnswerPace::busyWaitStartAndDeadline()
{
    AnswerPace pace(microseconds(300));
    const AnswerPace::Clock::time_point origin{};
    QVERIFY(!pace.busyWaitStart());
    pace.wrote(origin, 132);
    QVERIFY(!pace.busyWaitStart());
    pace.answered(origin + microseconds(100));
    QVERIFY(!pace.busyWaitStart());
    pace.wrote(origin + microseconds(1000), 132);
    QVERIFY(pace.busyWaitStart() == origin + microseconds(1000));
    QVERIFY(pace.busyWaitDeadline() == origin + microseconds(1300));
    pace.answered(origin + microseconds(51000));
    pace.wrote(origin + microseconds(60000), 132);
    QVERIFY(pace.busyWaitStart() == origin + microseconds(60000 + 50000 - 150));
    QVERIFY(pace.busyWaitDeadline() == origin + microseconds(60000 + 50000 + 300));
}

void TestAnswerPace::waitsInVainBackOff()
{
    // A far end that answers quickly, but never while the line waits for
    // it: each busy wait gives up, and the next comes only after twice as
    // many quick answers as the one before.
    AnswerPace pace(microseconds(500));
    AnswerPace::Clock::time_point now{};
    pace.wrote(now, 132);
    pace.answered(now + microseconds(10));
    QList<int> waits;
    for (int write = 1; write <= 200; ++write) {
        now += microseconds(1000);
        pace.wrote(now, 132);
        microseconds answer(10);
        if (pace.startBusyWait(now)) {
            waits << write;
            pace.busyWaitInVain();
            answer = microseconds(501);
        }
        pace.answered(now + answer);
    }
    QCOMPARE(waits, (QList<int>{1, 4, 9, 18, 35, 68, 133}));
    QCOMPARE(pace.waitsInVain(), unsigned(waits.size()));
    QCOMPARE(pace.answeredWaits(), 0u);
}

void TestAnswerPace::answeredWaitEndsBackOff()
{
    // Two waits in vain in a row: three quick answers are sat out.
    QVERIFY(!play(QStringLiteral("w0 a10 w100 s100 v a700 w800 a810 w900 s900 a910 w1000 s1000 v "
                                 "a1600 w1700 a1710 w1800 s1800")));
    // A wait in vain, one that finds its answer, another in vain: only
    // one quick answer is sat out, as after the first.
    QVERIFY(
        play(QStringLiteral("w0 a10 w100 s100 v a700 w800 a810 w900 s900 a910 w1000 s1000 k "
                            "a1050 w1100 s1100 v a1700 w1800 a1810 w1900 s1900 a1910 w2000 s2000")));
}

QTEST_GUILESS_MAIN(TestAnswerPace)
#include "tst_answerpace.moc"
