#include "answerpace.h"

#include <QList>
#include <QStringList>
#include <QTest>

namespace {

using std::chrono::microseconds;

// Plays a history on a pace with a window of 500 us: "wN" bytes written at
// N us, "aN" bytes in at N us, "s" a busy wait asked for, "k" a busy wait
// that found its answer, "v" one in vain. The result is the answer of a
// last startBusyWait().
bool play(const QString &history)
{
    AnswerPace pace(microseconds(500));
    const AnswerPace::Clock::time_point start{};
    for (const QString &event : history.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const AnswerPace::Clock::time_point at = start + microseconds(event.mid(1).toLongLong());
        switch (event.at(0).toLatin1()) {
        case 'w':
            pace.wrote(at);
            break;
        case 'a':
            pace.answered(at);
            break;
        case 's':
            pace.startBusyWait();
            break;
        case 'k':
            pace.busyWaitAnswered();
            break;
        case 'v':
            pace.busyWaitInVain();
            break;
        }
    }
    return pace.startBusyWait();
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
    void answeredWaitEndsBackOff();
    void deadlineIsWindowAfterWrite();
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
    QCOMPARE(play(QStringLiteral("w0 a%1 w%2").arg(answerMicroseconds).arg(answerMicroseconds + 10)),
             busyWait);
}

void TestAnswerPace::busyWaitOnlyAfterWrite_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<bool>("busyWait");
    QTest::newRow("nothing known") << QString() << false;
    QTest::newRow("first write") << QStringLiteral("w0") << false;
    QTest::newRow("answer already in") << QStringLiteral("w0 a100") << false;
    QTest::newRow("bytes without a write") << QStringLiteral("a0 w10") << false;
    QTest::newRow("later bytes are no answer") << QStringLiteral("w0 a100 a5000 w6000") << true;
    QTest::newRow("quick after slow") << QStringLiteral("w0 a900 w1000 a1100 w1200") << true;
    QTest::newRow("slow after quick") << QStringLiteral("w0 a100 w200 a900 w1000") << false;
    QTest::newRow("after a wait in vain") << QStringLiteral("w0 a100 w200 s v w800") << false;
    QTest::newRow("one quick answer sat out")
        << QStringLiteral("w0 a100 w200 s v a800 w900 a950 w1000") << false;
    QTest::newRow("then tried again")
        << QStringLiteral("w0 a100 w200 s v a800 w900 a950 w1000 s a1050 w1100") << true;
}

void TestAnswerPace::busyWaitOnlyAfterWrite()
{
    QFETCH(QString, history);
    QFETCH(bool, busyWait);
    QCOMPARE(play(history), busyWait);
}

void TestAnswerPace::waitsInVainBackOff()
{
    // A far end that answers quickly, but never while the line waits for
    // it: each busy wait gives up, and the next comes only after twice as
    // many quick answers as the one before.
    AnswerPace pace(microseconds(500));
    AnswerPace::Clock::time_point now{};
    pace.wrote(now);
    pace.answered(now + microseconds(10));
    QList<int> waits;
    for (int write = 1; write <= 200; ++write) {
        now += microseconds(1000);
        pace.wrote(now);
        microseconds answer(10);
        if (pace.startBusyWait()) {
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
    QVERIFY(!play(QStringLiteral("w0 a10 w100 s v a700 w800 a810 w900 s a910 w1000 s v a1600 "
                                 "w1700 a1710 w1800")));
    // A wait in vain, one that finds its answer, another in vain: only
    // one quick answer is sat out, as after the first.
    QVERIFY(play(QStringLiteral("w0 a10 w100 s v a700 w800 a810 w900 s a910 w1000 s k a1050 "
                                "w1100 s v a1700 w1800 a1810 w1900 s a1910 w2000")));
}

void TestAnswerPace::deadlineIsWindowAfterWrite()
{
    AnswerPace pace(microseconds(300));
    const AnswerPace::Clock::time_point written = AnswerPace::Clock::time_point{} + microseconds(1234);
    pace.wrote(written);
    QCOMPARE(pace.window(), microseconds(300));
    QVERIFY(pace.busyWaitDeadline() == written + microseconds(300));
}

QTEST_GUILESS_MAIN(TestAnswerPace)
#include "tst_answerpace.moc"
