// SPDX-License-Identifier: MIT
#include "capturepoll.h"

#include <QList>
#include <QTest>

Q_DECLARE_METATYPE(QList<int>)
Q_DECLARE_METATYPE(QList<CaptureState>)

namespace {

// What the capture reported, in order, as the dialog and the command line
// hear it; it starts the next capture after a complete one when asked, as
// the dialog does.
class RecordedReport : public TransferReport
{
public:
    void transferStarted() override { ++started; }
    void progress(quint32 blocks, qint64 bytes) override
    {
        QCOMPARE(blocks, 0u);
        counts << bytes;
    }
    void transferEnded(const TransferOutcome &outcome) override
    {
        endings << poll->state();
        results << outcome.result;
        prints << poll->screenPrint();
        if (restartAfterPrint && poll->state() == CaptureState::Complete)
            poll->start();
    }

    CapturePoll *poll = nullptr;
    bool restartAfterPrint = false;
    int started = 0;
    QList<qint64> counts;
    QList<CaptureState> endings;
    QList<TransferResult> results;
    QList<QByteArray> prints;
};

// Bytes that differ from one offset to the next.
QByteArray printBytes(int count, int from = 0)
{
    QByteArray bytes;
    for (int i = from; i < from + count; ++i)
        bytes += char(i * 7 + i / 256);
    return bytes;
}

} // namespace

class TestCapturePoll : public QObject
{
    Q_OBJECT
private slots:
    void polls_data();
    void polls();
    void resetForgetsAPrintUnderWay();
    void printKeptAsItCame();
    void floodKeepsOneScreen();
    void quietLineEndsACapture_data();
    void quietLineEndsACapture();
    void withoutAQuietTimeItWaitsForEver();
    void abortAndLineLost_data();
    void abortAndLineLost();
    void bytesCountOnlyWhileRunning();
};

// The bytes the line has brought by each poll, in all, since the last
// complete print; the state after each poll (after a complete print the
// state in which it ended).
void TestCapturePoll::polls_data()
{
    QTest::addColumn<QList<int>>("waiting");
    QTest::addColumn<QList<CaptureState>>("states");
    using S = CaptureState;
    QTest::newRow("nothing arrives")
        << QList<int>{0, 0, 0} << QList<S>{S::Waiting, S::Waiting, S::Waiting};
    QTest::newRow("whole print between two polls")
        << QList<int>{0, 1080, 0} << QList<S>{S::Waiting, S::Complete, S::Waiting};
    QTest::newRow("print over several polls")
        << QList<int>{135, 540, 1080} << QList<S>{S::Receiving, S::Receiving, S::Complete};
    QTest::newRow("one byte short, then the last one")
        << QList<int>{1079, 1079, 1080} << QList<S>{S::Receiving, S::Receiving, S::Complete};
    QTest::newRow("one byte too many never completes")
        << QList<int>{1000, 1081, 1081, 2048}
        << QList<S>{S::Receiving, S::TooLong, S::TooLong, S::TooLong};
    QTest::newRow("two prints in a row")
        << QList<int>{1080, 0, 1080} << QList<S>{S::Complete, S::Waiting, S::Complete};
    QTest::newRow("a quiet line while receiving stays receiving")
        << QList<int>{10, 10} << QList<S>{S::Receiving, S::Receiving};
}

void TestCapturePoll::polls()
{
    QFETCH(QList<int>, waiting);
    QFETCH(QList<CaptureState>, states);
    RecordedReport report;
    CapturePoll poll(report);
    report.poll = &poll;
    report.restartAfterPrint = true;
    poll.start();
    QList<CaptureState> seen;
    int given = 0;
    for (int count : waiting) {
        if (poll.running()) {
            poll.receive(printBytes(count - given, given));
            given = count;
        }
        const int endings = report.endings.size();
        poll.tick();
        if (report.endings.size() > endings) {
            seen << report.endings.last();
            given = 0;
        } else {
            seen << poll.state();
        }
        QCOMPARE(poll.capturing(), poll.state() == CaptureState::Receiving);
    }
    QCOMPARE(seen, states);
    for (qsizetype i = 0; i < report.endings.size(); ++i) {
        if (report.endings.at(i) == CaptureState::Complete) {
            QCOMPARE(report.results.at(i), TransferResult::Success);
            QCOMPARE(report.prints.at(i), printBytes(1080));
        }
    }
}

void TestCapturePoll::resetForgetsAPrintUnderWay()
{
    RecordedReport report;
    CapturePoll poll(report);
    report.poll = &poll;
    poll.start();
    poll.receive(printBytes(500));
    poll.tick();
    QCOMPARE(poll.state(), CaptureState::Receiving);
    QVERIFY(poll.capturing());
    QCOMPARE(report.counts, QList<qint64>{500});
    poll.reset();
    QVERIFY(!poll.capturing());
    QCOMPARE(poll.state(), CaptureState::Idle);
    QCOMPARE(poll.byteCount(), 0);
    poll.start();
    poll.tick();
    QCOMPARE(poll.state(), CaptureState::Waiting);
    QCOMPARE(poll.screenPrint(), QByteArray(1080, '\0'));
    QVERIFY(report.endings.isEmpty());
}

void TestCapturePoll::printKeptAsItCame()
{
    // Pieces of any size between polls make the one print, in order.
    RecordedReport report;
    CapturePoll poll(report);
    report.poll = &poll;
    poll.start();
    QCOMPARE(report.started, 1);
    const QByteArray stream = printBytes(1080);
    poll.receive(stream.left(1));
    poll.receive(stream.mid(1, 134));
    poll.tick();
    poll.receive(stream.mid(135, 700));
    poll.tick();
    poll.tick();
    poll.receive(stream.mid(835));
    poll.tick();
    QCOMPARE(report.counts, (QList<qint64>{135, 835, 835}));
    QCOMPARE(report.endings, QList<CaptureState>{CaptureState::Complete});
    QCOMPARE(report.prints, QList<QByteArray>{stream});
    QVERIFY(poll.finished());
    // Ended: more bytes and ticks change nothing.
    poll.receive("more");
    poll.tick();
    QCOMPARE(report.endings.size(), 1);
    QCOMPARE(poll.screenPrint(), stream);
}

void TestCapturePoll::floodKeepsOneScreen()
{
    RecordedReport report;
    CapturePoll poll(report);
    report.poll = &poll;
    poll.start();
    const QByteArray flood = printBytes(100 * 1024);
    poll.receive(flood);
    poll.tick();
    QCOMPARE(report.endings, QList<CaptureState>{CaptureState::TooLong});
    QCOMPARE(report.results, QList<TransferResult>{TransferResult::TooLarge});
    QCOMPARE(poll.byteCount(), 100 * 1024);
    QCOMPARE(poll.screenPrint(), flood.left(1080));
    QVERIFY(report.counts.isEmpty());
}

void TestCapturePoll::quietLineEndsACapture_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<CaptureState>("ending");
    QTest::newRow("nothing came") << 0 << CaptureState::NoSender;
    QTest::newRow("part of a print came") << 700 << CaptureState::StoppedShort;
}

void TestCapturePoll::quietLineEndsACapture()
{
    // A quiet time of 60 ticks counts from the start, and again from the
    // last byte.
    QFETCH(int, bytes);
    QFETCH(CaptureState, ending);
    RecordedReport report;
    CapturePoll poll(report, 60);
    report.poll = &poll;
    poll.start();
    int ticks = 0;
    for (; ticks < 30; ++ticks)
        poll.tick();
    poll.receive(printBytes(bytes));
    for (; report.endings.isEmpty() && ticks < 500; ++ticks)
        poll.tick();
    QCOMPARE(ticks, bytes > 0 ? 30 + 61 : 60);
    QCOMPARE(report.endings, QList<CaptureState>{ending});
    QCOMPARE(report.results, QList<TransferResult>{TransferResult::TimedOut});
    QCOMPARE(poll.byteCount(), bytes);
    QByteArray screen = printBytes(bytes);
    screen.resize(1080, '\0');
    QCOMPARE(poll.screenPrint(), screen);
}

void TestCapturePoll::withoutAQuietTimeItWaitsForEver()
{
    RecordedReport report;
    CapturePoll poll(report);
    report.poll = &poll;
    poll.start();
    poll.receive(printBytes(700));
    for (int tick = 0; tick < 2000; ++tick)
        poll.tick();
    QCOMPARE(poll.state(), CaptureState::Receiving);
    QVERIFY(report.endings.isEmpty());
}

void TestCapturePoll::abortAndLineLost_data()
{
    QTest::addColumn<bool>("lineLost");
    QTest::newRow("abort") << false;
    QTest::newRow("line lost") << true;
}

void TestCapturePoll::abortAndLineLost()
{
    QFETCH(bool, lineLost);
    RecordedReport report;
    CapturePoll poll(report);
    report.poll = &poll;
    // Before the start there is nothing to end.
    lineLost ? poll.lineLost() : poll.abort();
    QCOMPARE(poll.state(), CaptureState::Idle);
    poll.start();
    poll.receive(printBytes(300));
    poll.tick();
    lineLost ? poll.lineLost() : poll.abort();
    QCOMPARE(report.endings,
             QList<CaptureState>{lineLost ? CaptureState::LineLost : CaptureState::Aborted});
    QCOMPARE(report.results,
             QList<TransferResult>{lineLost ? TransferResult::LineLost : TransferResult::Aborted});
    // Once ended it stays so.
    poll.abort();
    poll.lineLost();
    QCOMPARE(report.endings.size(), 1);
}

void TestCapturePoll::bytesCountOnlyWhileRunning()
{
    RecordedReport report;
    CapturePoll poll(report);
    report.poll = &poll;
    poll.receive(printBytes(1080));
    poll.tick();
    QCOMPARE(poll.state(), CaptureState::Idle);
    QCOMPARE(poll.byteCount(), 0);
    QVERIFY(report.counts.isEmpty());
    poll.start();
    poll.tick();
    QCOMPARE(poll.state(), CaptureState::Waiting);
}

QTEST_GUILESS_MAIN(TestCapturePoll)

#include "tst_capturepoll.moc"
