// SPDX-License-Identifier: MIT
#include "receiveview.h"

#include "xmodemframes.h"

#include <QStringList>
#include <QTest>

namespace {

// The receive dialog's controls, recorded in one log so that order shows,
// with the receiver reporting to the view as in the dialog.
struct Rig : XModemLine, ReceiveControls
{
    QStringList log;
    QByteArray written;
    // The view and the receiver refer to each other. Members are built in the order they are
    // declared, so the view is handed a receiver that is not built yet: its constructor may keep
    // the reference but must not call through it.
    ReceiveView view{*this, receiver};
    XModemReceiver receiver{*this, view};

    void writeBytes(const QByteArray &bytes) override { written += bytes; }
    // Nothing is ever read from this line: the tests hand bytes to receiver.receive() themselves,
    // and readBytes() reports none waiting.
    int readBytes(char *, int) override { return 0; }
    void setStatus(const QString &text) override { log << QStringLiteral("status ") + text; }
    void setProgress(const QString &text) override { log << QStringLiteral("progress ") + text; }
    // A bool goes through arg() as a number, so the log shows 1 or 0, as in "abort 0".
    void setAbortEnabled(bool enabled) override { log << QStringLiteral("abort %1").arg(enabled); }
    void setCloseEnabled(bool enabled) override { log << QStringLiteral("close %1").arg(enabled); }
    void setCloseDefault(bool isDefault) override
    {
        log << QStringLiteral("close default %1").arg(isDefault);
    }
    void setTimerEnabled(bool enabled) override { log << QStringLiteral("timer %1").arg(enabled); }
    void showWarning(const QString &text) override { log << QStringLiteral("warning ") + text; }
    void beep(BeepKind kind) override { log << QStringLiteral("beep %1").arg(unsigned(kind)); }

    // Brings the rig to the point where the receiver waits for block 1, then empties the log, so
    // that a test compares just what its own steps caused.
    void listen()
    {
        view.shown();
        view.listening();
        receiver.start();
        log.clear();
    }
    // Time passes by hand: a tick is a direct call, so no event loop or real waiting is needed.
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            receiver.tick();
    }
};

} // namespace

Q_DECLARE_METATYPE(XModemReceiveState)

class TestReceiveView : public QObject
{
    Q_OBJECT
private slots:
    void showingAndListening();
    void blocksThenSuccess();
    void silenceWarnsAfterTheBeep();
    void lostLineSaysSo();
    void failureTexts_data();
    void failureTexts();
};

void TestReceiveView::showingAndListening()
{
    Rig rig;
    rig.view.shown();
    // Comparing the whole list checks the order too, and fails on any extra call to a control.
    QCOMPARE(rig.log,
             (QStringList{"status ", "progress Blocks: 0    Bytes: 0", "close default 0", "close 1",
                          "abort 0"}));
    rig.log.clear();
    rig.view.listening();
    QCOMPARE(rig.log, (QStringList{"status Waiting for sender...", "abort 1", "timer 1"}));
}

void TestReceiveView::blocksThenSuccess()
{
    Rig rig;
    const QByteArray data(2 * 128, 'r');
    rig.listen();
    // Block 1 takes Close away and the status already names the block that comes next, 2, while
    // the progress counts what has arrived: 1 block, 128 bytes.
    rig.receiver.receive(blockOf(data, 1));
    QCOMPARE(rig.log,
             (QStringList{"close 0", "status Receiving block 2", "progress Blocks: 1    Bytes: 128"}));
    rig.receiver.receive(blockOf(data, 2));
    rig.log.clear();
    rig.ticks(1);
    rig.receiver.receive("\x04");
    // The EOT counts once the line has stayed quiet after it.
    rig.ticks(2);
    QCOMPARE(rig.receiver.state(), XModemReceiveState::Received);
    // The rate is taken from the receiver's outcome, so this checks how the view words it and not
    // the figure itself.
    const QString success = QStringLiteral("status Success - %1 cps")
                                .arg(rig.receiver.outcome().charactersPerSecond);
    QCOMPARE(rig.log,
             (QStringList{"abort 0", "close 1", "close default 1", success, "timer 0", "beep 0",
                          "beep 0", "beep 0"}));
}

void TestReceiveView::silenceWarnsAfterTheBeep()
{
    Rig rig;
    rig.listen();
    rig.receiver.receive(blockOf(QByteArray(128, 's'), 1));
    rig.log.clear();
    // Ten seconds of silence between blocks: 67 ticks of 150 ms.
    rig.ticks(67);
    // 66 ticks would be 9.9 s, still short of the ten; the 67th makes 10.05 s. The timer is off
    // before the beep and the warning.
    QCOMPARE(rig.log,
             (QStringList{"abort 0", "close 1", "status ", "timer 0", "beep 48",
                          "warning TimeOut waiting for sender..."}));
}

void TestReceiveView::lostLineSaysSo()
{
    Rig rig;
    rig.listen();
    // The loss is reported before any block has come; it warns all the same, but without a beep.
    rig.receiver.lineLost();
    QCOMPARE(rig.log,
             (QStringList{"abort 0", "close 1", "status Line lost", "timer 0",
                          "warning Serial line lost..."}));
}

void TestReceiveView::failureTexts_data()
{
    QTest::addColumn<XModemReceiveState>("state");
    QTest::addColumn<QString>("text");
    QTest::newRow("time-out") << XModemReceiveState::TimedOut << "TimeOut waiting for sender...";
    QTest::newRow("out of sequence") << XModemReceiveState::OutOfSequence << "Block out of sequence...";
    QTest::newRow("bad blocks") << XModemReceiveState::TooManyErrors << "Too many bad blocks...";
    QTest::newRow("too large") << XModemReceiveState::TooLarge
                               << "The object is larger than 1 MB; nothing was kept...";
    QTest::newRow("incomplete") << XModemReceiveState::Incomplete
                                << "The object arrived incomplete: its length is more than came...";
    QTest::newRow("line lost") << XModemReceiveState::LineLost << "Serial line lost...";
    // Both kinds of cancel share one text, so the state and not the text tells them apart.
    QTest::newRow("user's abort") << XModemReceiveState::Aborted << "Aborted";
    QTest::newRow("sender's cancel") << XModemReceiveState::SenderCancelled << "Aborted";
}

void TestReceiveView::failureTexts()
{
    QFETCH(XModemReceiveState, state);
    QFETCH(QString, text);
    // failureText() is static, so the table needs no rig.
    QCOMPARE(ReceiveView::failureText(state), text);
}

QTEST_GUILESS_MAIN(TestReceiveView)
#include "tst_receiveview.moc"
