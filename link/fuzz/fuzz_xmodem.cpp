// SPDX-License-Identifier: MIT
// The XModem sender fed a script of receiver bytes, ticks and button clicks.
// The first byte picks the text's size; each further byte is an answer byte
// from the receiver (0x00-0xef, or 0xff and the byte after it), a "bytes
// arrived" step (0xf0-0xf6), the line lost (0xf7), a tick (0xf8-0xfa), the
// dialog closed and shown again (0xfb), twenty ticks (0xfc), Abort (0xfd) or
// Send (0xfe). The sender must only write frames of its image and the single
// bytes CAN and EOT, get stuck in no loop of steps, wait only in its waiting
// states, end each transfer in success, time-out or abort with the dialog
// ready for Send (or after a lost line ready to close), and start again
// after every ending. Frames are checked against frames built here, byte by
// byte, apart from the product's own frame builder.
#include "sendview.h"
#include "xmodem.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The frame of block n (1 is the first) of the image: SOH, n mod 256, its
// complement, 128 bytes of the image padded with zeros, and their sum mod 256.
QByteArray modelFrame(const QByteArray &image, quint32 n)
{
    QByteArray frame(132, '\0');
    frame[0] = '\x01';
    frame[1] = char(n % 256);
    frame[2] = char(255 - n % 256);
    unsigned sum = 0;
    for (int k = 0; k < 128; ++k) {
        const qint64 at = qint64(n - 1) * 128 + k;
        const unsigned byte = at < image.size() ? quint8(image.at(qsizetype(at))) : 0u;
        frame[3 + k] = char(byte);
        sum += byte;
    }
    frame[131] = char(sum % 256);
    return frame;
}

class ScriptLine : public XModemLine
{
public:
    explicit ScriptLine(const TransferImage &image) : m_image(image) {}

    void writeBytes(const QByteArray &bytes) override
    {
        if (bytes.size() == 1) {
            check(bytes.at(0) == Can || bytes.at(0) == Eot);
        } else {
            check(bytes.size() == XModemFrameBytes);
            const quint32 number = quint8(bytes.at(1));
            bool known = false;
            for (quint32 n = number == 0 ? 256 : number; n <= m_image.BlockCount && !known; n += 256)
                known = bytes == modelFrame(m_image.bytes, n);
            check(known);
        }
        lastWritten = bytes;
    }

    int readBytes(char *buffer, int maxBytes) override
    {
        const int count = int(qMin<qsizetype>(maxBytes, pending.size()));
        if (count <= 0)
            return 0;
        std::copy_n(pending.constData(), count, buffer);
        pending.remove(0, count);
        readOne = true;
        return count;
    }

    QByteArray pending;
    QByteArray lastWritten;
    bool readOne = false;

private:
    const TransferImage &m_image;
};

class ScriptEffects : public SendControls
{
public:
    explicit ScriptEffects(quint32 blockCount) : m_blockCount(blockCount) {}

    void setStatus(const QString &text) override { status = text; }
    void setSendEnabled(bool enabled) override { sendEnabled = enabled; }
    void setAbortEnabled(bool enabled) override { abortEnabled = enabled; }
    void setCloseEnabled(bool enabled) override { closeEnabled = enabled; }
    void setTimerEnabled(bool enabled) override { timerEnabled = enabled; }
    void setGaugePosition(quint32 position) override { check(position <= m_blockCount); }
    void showWarning(const QString &text) override { lastWarning = text; }
    void showWarningThenResume(const QString &text) override
    {
        lastWarning = text;
        boxUp = true;
    }
    void beep(BeepKind) override {}

    QString status;
    QString lastWarning;
    bool boxUp = false;
    bool sendEnabled = true;
    bool abortEnabled = false;
    bool closeEnabled = true;
    bool timerEnabled = false;

private:
    quint32 m_blockCount;
};

bool isWaiting(XModemState state)
{
    return state == XModemState::ssWaitFirstNak || state == XModemState::ssWaitBlockAnswer
        || state == XModemState::ssWaitEotAck;
}

class Rig
{
public:
    explicit Rig(const TransferImage &image)
        : m_image(image), line(m_image), effects(image.BlockCount), view(effects), sender(line, view)
    {
        sender.setImage(m_image);
        view.lineOpened();
    }

    // Steps as the dialog does after an event: on at once while a step got
    // somewhere, and the box of a bad response closed by the user when it
    // is up. Steps that neither read nor end in a wait are bounded: a
    // transfer needs a few per block.
    void run()
    {
        const bool wasSending = sender.running();
        const quint32 bound = m_image.BlockCount * 4 + 10;
        quint32 idleSteps = 0;
        line.readOne = false;
        for (;;) {
            while (sender.pollLine()) {
                idleSteps = line.readOne ? 0 : idleSteps + 1;
                line.readOne = false;
                check(idleSteps <= bound);
                check(sender.blockNumber() <= m_image.BlockCount + 1);
            }
            if (!effects.boxUp)
                break;
            effects.boxUp = false;
            check(sender.state() == XModemState::ssBadResponse);
            sender.badResponseSeen();
        }
        if (sender.running()) {
            check(isWaiting(sender.state()));
            check(line.pending.isEmpty());
        } else if (wasSending) {
            checkEnding();
        }
    }

    void tick()
    {
        if (effects.timerEnabled)
            sender.tick();
        run();
    }

    void abort()
    {
        if (!effects.abortEnabled)
            return;
        sender.abort();
        run();
    }

    void send()
    {
        if (!effects.sendEnabled)
            return;
        sender.start();
        m_succeeded = false;
        check(sender.running() && sender.state() == XModemState::ssWaitFirstNak);
        check(effects.timerEnabled && effects.abortEnabled && !effects.closeEnabled);
        run();
    }

    void loseLine()
    {
        const bool wasSending = sender.running();
        // A far end that hangs up after a success leaves the success on show.
        const QString before = effects.status;
        const bool keepsSuccess = !wasSending && m_succeeded;
        effects.lastWarning.clear();
        if (wasSending)
            sender.lineLost();
        else
            view.lineLostWhileIdle();
        check(!sender.running()
              && effects.status == (keepsSuccess ? before : QStringLiteral("Line lost")));
        check(!effects.sendEnabled && !effects.abortEnabled && effects.closeEnabled
              && !effects.timerEnabled);
        check((effects.lastWarning == QLatin1String("Serial line lost...")) == wasSending);
        check(!wasSending || (sender.outcome() && sender.outcome()->result == TransferResult::LineLost));
        run();
    }

    // Close, then show again: a fresh line and the image built anew.
    void reshow()
    {
        if (!effects.closeEnabled)
            return;
        sender.releaseImage();
        line.pending.clear();
        sender.setImage(m_image);
        view.lineOpened();
        m_succeeded = false;
        run();
    }

    // No answers any more: a transfer under way times out.
    void silence()
    {
        for (int i = 0; i < 2 * FirstNakTicks && sender.running(); ++i)
            tick();
        check(!sender.running());
    }

    TransferImage m_image;
    ScriptLine line;
    ScriptEffects effects;
    SendView view;
    XModemSender sender;

private:
    bool m_succeeded = false; // the last transfer of this showing succeeded

    void checkEnding()
    {
        const bool aborted = effects.status == QLatin1String("Aborted")
            && line.lastWritten == QByteArray(1, Can);
        const bool timedOut = effects.status.isEmpty()
            && effects.lastWarning == QLatin1String("TimeOut waiting for receiver...");
        const bool succeeded = effects.status.startsWith(QLatin1String("Success - "))
            && effects.status.endsWith(QLatin1String(" cps")) && line.lastWritten == QByteArray(1, Eot);
        check(aborted || timedOut || succeeded);
        // The outcome as a value says the same as the dialog's texts.
        check(sender.outcome().has_value());
        const TransferResult result = sender.outcome()->result;
        check(aborted == (result == TransferResult::Aborted || result == TransferResult::BadResponse));
        check(timedOut == (result == TransferResult::TimedOut));
        check(succeeded == (result == TransferResult::Success));
        m_succeeded = succeeded;
        check(!succeeded
              || effects.status
                  == QStringLiteral("Success - %1 cps").arg(sender.outcome()->charactersPerSecond));
        check(effects.sendEnabled && !effects.abortEnabled && effects.closeEnabled
              && !effects.timerEnabled);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype length = qsizetype(data[0]) * 7;
    QByteArray text(length, '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = char(i * 31 + 7);
    Rig rig(BuildTransferImage(text));

    for (size_t i = 1; i < size; ++i) {
        const uint8_t op = data[i];
        if (op <= 0xef) {
            rig.line.pending.append(char(op));
        } else if (op <= 0xf6) {
            rig.run();
        } else if (op == 0xf7) {
            rig.loseLine();
        } else if (op <= 0xfa) {
            rig.tick();
        } else if (op == 0xfb) {
            rig.reshow();
        } else if (op == 0xfc) {
            for (int n = 0; n < AnswerTicks; ++n)
                rig.tick();
        } else if (op == 0xfd) {
            rig.abort();
        } else if (op == 0xfe) {
            rig.send();
        } else if (i + 1 < size) {
            rig.line.pending.append(char(data[++i]));
        }
    }
    rig.run();
    rig.silence();

    // Whatever the ending, Send starts a transfer again, after a lost line
    // in the next showing of the dialog.
    if (!rig.effects.sendEnabled)
        rig.reshow();
    rig.line.pending.clear();
    rig.send();
    rig.line.pending.append(Nak);
    rig.run();
    check(rig.sender.state() == XModemState::ssWaitBlockAnswer && rig.sender.blockNumber() == 1);
    check(rig.line.lastWritten == modelFrame(rig.m_image.bytes, 1));
    return 0;
}
