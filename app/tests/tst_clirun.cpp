// SPDX-License-Identifier: MIT
#include "clirun.h"

#include "document.h"
#include "printdecoder.h"
#include "xmodemframe.h"
#include "lrzszrelay.h"
#include "ptypair.h"
#include "testfiles.h"
#include "transferimage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The command line's run on a pseudo-terminal: the test plays the
// calculator on the master, the program's own folder is a scratch one.
struct CliRig
{
    QTemporaryDir dir;
    QString programDir = dir.path() + QLatin1Char('/');
    PtyPair pty;
    QByteArray out;
    QByteArray err;
    QBuffer outBuffer{&out};
    QBuffer errBuffer{&err};
    CliOptions options;

    CliRig(CliMode mode, const QString &file)
    {
        outBuffer.open(QIODevice::WriteOnly);
        errBuffer.open(QIODevice::WriteOnly);
        options.mode = mode;
        options.file = file;
        options.port = pty.slavePath();
    }
    CliConsole console() { return {&outBuffer, &errBuffer, false, programDir}; }
    QString path(const QString &name) const { return dir.filePath(name); }
    QString errText() const { return QString::fromLocal8Bit(err); }
    QString lastErrLine() const { return errText().trimmed().section(QLatin1Char('\n'), -1); }
};

// Quick clocks: a tick of 1 ms makes the 30 s wait for the receiver 0.2 s.
constexpr CliTiming FastClocks{1, 10};

// One screen print whose column bytes run through many bit patterns.
QByteArray printStream()
{
    QByteArray stream;
    for (int band = 0; band < 8; ++band) {
        stream += "\x1b";
        stream += char(ScreenWidthPixels);
        for (int x = 0; x < ScreenWidthPixels; ++x)
            stream += char((x * 7 + band * 53) & 0xff);
        stream += "\r\n";
    }
    return stream;
}

// What the calculator's screen showed, worked out from the stream on its
// own: bit k of column x in band b is the pixel (x, 8b + k); the picture
// has a black frame.
bool shownBlack(const QByteArray &stream, int x, int y)
{
    if (x == 0 || y == 0 || x == ScreenWidthPixels - 1 || y == ScreenHeightPixels - 1)
        return true;
    const auto column = quint8(stream.at((y / 8) * ScreenPrintBandBytes + 2 + x));
    return column & (1u << (y % 8));
}

enum class FarEnd { Silent, CancelsFirstBlock, GarblesFirstBlock, HangsUpAtFirstBlock };

} // namespace

Q_DECLARE_METATYPE(FarEnd)
Q_DECLARE_METATYPE(CliMode)

class TestCliRun : public QObject
{
    Q_OBJECT

private slots:
    void sendReachesRx_data();
    void sendReachesRx();
    void sendFailures_data();
    void sendFailures();
    void sendInterrupted();
    void sendDrawsABarOnATerminal();
    void sendMissingFile();
    void sendMissingPort();
    void portFromTheSettingsFile();
    void receiveFromSx_data();
    void receiveFromSx();
    void receiveFailures_data();
    void receiveFailures();
    void receiveStrayEot();
    void silentLineGivesUp_data();
    void silentLineGivesUp();
    void printNotOneScreen_data();
    void printNotOneScreen();
    void captureWritesPicture_data();
    void captureWritesPicture();
    void captureFailures_data();
    void captureFailures();
    void outputRefusedBeforeTheLineOpens_data();
    void outputRefusedBeforeTheLineOpens();
    void receiveIntoAFifo();
    void receiveToAFullStandardOutput();
};

void TestCliRun::sendReachesRx_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("LF line ends, stops at NUL") << QByteArray("\xab\x80 1 2 +\n'X' STO\n\0ignored", 24);
    QByteArray program;
    for (int i = 0; program.size() < 32000; ++i)
        program += "<< " + QByteArray::number(i) + " \x8d \x01\xff DROP >>\r\n";
    QTest::newRow("past block 255") << program;
}

void TestCliRun::sendReachesRx()
{
    QFETCH(QByteArray, file);
    CliRig rig(CliMode::Send, QString());
    QVERIFY(rig.pty.isValid());
    rig.options.file = rig.path(QStringLiteral("program.hp"));
    writeTestFile(rig.options.file, file);

    QTemporaryDir rxDir;
    LrzszRelay rx(rig.pty, QStringLiteral("rx"), rxDir.path());
    CliRun run(rig.options, rig.programDir, rig.console());
    // rx sends its first NAK at once: start it only once the line is open.
    bool started = false;
    connect(&run, &CliRun::lineOpened, this, [&] { started = rx.start(QStringLiteral("received.bin")); });
    QCOMPARE(run.exec(), ExitSuccess);
    QVERIFY(started);
    QVERIFY(rx.process().state() == QProcess::NotRunning || rx.process().waitForFinished(10000));
    QCOMPARE(rx.process().exitCode(), 0);

    const TransferImage image = BuildTransferImage(normalizeDocumentBytes(file));
    QCOMPARE(readTestFile(rxDir.filePath(QStringLiteral("received.bin"))), image.bytes);
    QVERIFY2(rig.lastErrLine().startsWith(QStringLiteral("Success - ")), qPrintable(rig.errText()));
    QVERIFY(rig.lastErrLine().endsWith(QStringLiteral(" cps")));
    QVERIFY(!QFile::exists(transferFilePath(rig.programDir)));
    QVERIFY(rig.out.isEmpty());
}

void TestCliRun::sendFailures_data()
{
    QTest::addColumn<FarEnd>("farEnd");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("farEndGets"); // after the first frame

    QTest::newRow("no receiver") << FarEnd::Silent << "tarvik: TimeOut waiting for receiver..."
                                 << QByteArray();
    QTest::newRow("receiver cancels")
        << FarEnd::CancelsFirstBlock << "tarvik: Aborted" << QByteArray("\x18");
    QTest::newRow("bad response") << FarEnd::GarblesFirstBlock << "tarvik: Bad response received..."
                                  << QByteArray("\x18");
    QTest::newRow("line lost") << FarEnd::HangsUpAtFirstBlock << "tarvik: Serial line lost..."
                               << QByteArray();
}

void TestCliRun::sendFailures()
{
    QFETCH(FarEnd, farEnd);
    QFETCH(QString, message);
    QFETCH(QByteArray, farEndGets);
    CliRig rig(CliMode::Send, QString());
    rig.options.file = rig.path(QStringLiteral("program.hp"));
    writeTestFile(rig.options.file, QByteArray(300, 'x'));

    CliRun run(rig.options, rig.programDir, rig.console(), FastClocks);
    QByteArray received;
    if (farEnd != FarEnd::Silent)
        connect(&run, &CliRun::lineOpened, this, [&] { rig.pty.write(QByteArray(1, '\x15')); });
    connect(&rig.pty, &PtyPair::received, this, [&] {
        const bool hadFrame = received.size() >= XModemFrameBytes;
        received += rig.pty.takeReceived();
        if (hadFrame || received.size() < XModemFrameBytes)
            return;
        if (farEnd == FarEnd::CancelsFirstBlock)
            rig.pty.write(QByteArray(1, '\x18'));
        else if (farEnd == FarEnd::GarblesFirstBlock)
            rig.pty.write(QByteArray("?"));
        else if (farEnd == FarEnd::HangsUpAtFirstBlock)
            rig.pty.hangUp();
    });
    QCOMPARE(run.exec(), ExitFailure);
    QCOMPARE(rig.lastErrLine(), message);
    if (farEnd != FarEnd::Silent && farEnd != FarEnd::HangsUpAtFirstBlock) {
        QTRY_COMPARE(received.mid(XModemFrameBytes), farEndGets);
    }
    QVERIFY(!QFile::exists(transferFilePath(rig.programDir)));
}

void TestCliRun::sendInterrupted()
{
    // Ctrl+C in the middle of a transfer: the calculator is told with CAN,
    // and the transfer file goes.
    CliRig rig(CliMode::Send, QString());
    rig.options.file = rig.path(QStringLiteral("program.hp"));
    writeTestFile(rig.options.file, QByteArray(1000, 'x'));
    CliRun run(rig.options, rig.programDir, rig.console());
    QByteArray received;
    bool fileDuringTransfer = false;
    connect(&run, &CliRun::lineOpened, this, [&] { rig.pty.write(QByteArray(1, '\x15')); });
    connect(&rig.pty, &PtyPair::received, this, [&] {
        const bool hadFrame = received.size() >= XModemFrameBytes;
        received += rig.pty.takeReceived();
        if (!hadFrame && received.size() >= XModemFrameBytes) {
            fileDuringTransfer = QFile::exists(transferFilePath(rig.programDir));
            run.interrupt();
        }
    });
    QCOMPARE(run.exec(), ExitFailure);
    QCOMPARE(rig.lastErrLine(), QStringLiteral("tarvik: Aborted"));
    QTRY_COMPARE(received.mid(XModemFrameBytes), QByteArray("\x18"));
    QVERIFY(fileDuringTransfer);
    QVERIFY(!QFile::exists(transferFilePath(rig.programDir)));
}

void TestCliRun::sendDrawsABarOnATerminal()
{
    // A receiver that takes every frame and the EOT; standard error is a
    // terminal, so progress is one line drawn again and again.
    CliRig rig(CliMode::Send, QString());
    rig.options.file = rig.path(QStringLiteral("program.hp"));
    writeTestFile(rig.options.file, QByteArray(300, 'x')); // 3 blocks
    CliConsole console = rig.console();
    console.progressBar = true;
    CliRun run(rig.options, rig.programDir, console, FastClocks);
    QByteArray received;
    connect(&run, &CliRun::lineOpened, this, [&] { rig.pty.write(QByteArray(1, Nak)); });
    connect(&rig.pty, &PtyPair::received, this, [&] {
        received += rig.pty.takeReceived();
        while (received.size() >= XModemFrameBytes || received.startsWith(Eot)) {
            received.remove(0, received.startsWith(Eot) ? 1 : XModemFrameBytes);
            rig.pty.write(QByteArray(1, Ack));
        }
    });
    QCOMPARE(run.exec(), ExitSuccess);
    const QString err = rig.errText();
    QVERIFY2(err.startsWith(QStringLiteral("\r\x1b[KWaiting for receiver...")), qPrintable(err));
    QVERIFY(err.contains(QStringLiteral("\r\x1b[KSending block [%1%2] 1/3")
                             .arg(QString(10, QLatin1Char('#')), QString(20, QLatin1Char(' ')))));
    QVERIFY(err.contains(
        QStringLiteral("\r\x1b[KSending block [%1] 3/3\nSuccess - ").arg(QString(30, QLatin1Char('#')))));
    QVERIFY(err.endsWith(QStringLiteral(" cps\n")));
}

void TestCliRun::sendMissingFile()
{
    CliRig rig(CliMode::Send, QString());
    rig.options.file = rig.path(QStringLiteral("missing.hp"));
    CliRun run(rig.options, rig.programDir, rig.console());
    QSignalSpy opened(&run, &CliRun::lineOpened);
    QCOMPARE(run.exec(), ExitFailure);
    QCOMPARE(rig.lastErrLine(), QStringLiteral("tarvik: Cannot open file %1").arg(rig.options.file));
    QCOMPARE(opened.count(), 0);
}

void TestCliRun::sendMissingPort()
{
    CliRig rig(CliMode::Send, QString());
    rig.options.file = rig.path(QStringLiteral("program.hp"));
    rig.options.port = rig.path(QStringLiteral("no-such-tty"));
    writeTestFile(rig.options.file, "1 2 +");
    CliRun run(rig.options, rig.programDir, rig.console());
    QCOMPARE(run.exec(), ExitFailure);
    QCOMPARE(rig.lastErrLine(),
             QStringLiteral("tarvik: cannot open %1: no such device").arg(rig.options.port));
    QVERIFY(!QFile::exists(transferFilePath(rig.programDir)));
}

void TestCliRun::portFromTheSettingsFile()
{
    // Without --port the settings file's port counts, through its "Ports" section.
    CliRig rig(CliMode::Capture, QString());
    rig.options.file = rig.path(QStringLiteral("screen.bmp"));
    rig.options.port.clear();
    writeTestFile(rig.path(QStringLiteral("TARVIK.INI")),
                  "[Settings]\r\nComPort=2\r\nBaudRate=1\r\n[Ports]\r\nCOM3="
                      + rig.pty.slavePath().toUtf8() + "\r\n");
    CliRun run(rig.options, rig.programDir, rig.console(), FastClocks);
    connect(&run, &CliRun::lineOpened, this, [&] { rig.pty.write(printStream()); });
    QCOMPARE(run.exec(), ExitSuccess);
    QVERIFY(QFile::exists(rig.options.file));

    // COM3 by name goes the same way.
    rig.options.port = QStringLiteral("com3");
    CliRun named(rig.options, rig.programDir, rig.console(), FastClocks);
    connect(&named, &CliRun::lineOpened, this, [&] { rig.pty.write(printStream()); });
    QCOMPARE(named.exec(), ExitSuccess);
}

void TestCliRun::captureWritesPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("scale");
    QTest::newRow("BMP") << "screen.bmp" << 1;
    QTest::newRow("PNG") << "screen.png" << 1;
    QTest::newRow("PNG scaled") << "screen.PNG" << 3;
}

void TestCliRun::captureWritesPicture()
{
    QFETCH(QString, name);
    QFETCH(int, scale);
    CliRig rig(CliMode::Capture, QString());
    rig.options.file = rig.path(name);
    rig.options.scale = scale;
    const QByteArray stream = printStream();
    CliRun run(rig.options, rig.programDir, rig.console(), FastClocks);
    connect(&run, &CliRun::lineOpened, this, [&] { rig.pty.write(stream); });
    QCOMPARE(run.exec(), ExitSuccess);
    QCOMPARE(rig.lastErrLine(), QStringLiteral("Screen print saved to %1").arg(rig.options.file));

    const QByteArray bytes = readTestFile(rig.options.file);
    const bool png = name.endsWith(QLatin1String("png"), Qt::CaseInsensitive);
    QCOMPARE(bytes.left(2), png ? QByteArray("\x89P") : QByteArray("BM"));
    if (!png)
        QCOMPARE(bytes.size(), 1342); // 1 bit per pixel
    const QImage picture = QImage::fromData(bytes);
    QCOMPARE(picture.size(), QSize(ScreenWidthPixels, ScreenHeightPixels) * scale);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const bool black = shownBlack(stream, x / scale, y / scale);
            if ((picture.pixel(x, y) == qRgb(0, 0, 0)) != black
                || (!black && picture.pixel(x, y) != qRgb(255, 255, 255)))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
    }
}

void TestCliRun::captureFailures_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("folder missing") << "folder missing";
    QTest::newRow("line lost") << "line lost";
    QTest::newRow("interrupted") << "interrupted";
}

void TestCliRun::captureFailures()
{
    QFETCH(QString, what);
    CliRig rig(CliMode::Capture, QString());
    rig.options.file = rig.path(what == QLatin1String("folder missing")
                                    ? QStringLiteral("gone/screen.bmp")
                                    : QStringLiteral("screen.bmp"));
    CliRun run(rig.options, rig.programDir, rig.console(), FastClocks);
    connect(&run, &CliRun::lineOpened, this, [&] {
        if (what == QLatin1String("folder missing"))
            rig.pty.write(printStream());
        else if (what == QLatin1String("line lost"))
            rig.pty.hangUp();
        else
            run.interrupt();
    });
    QCOMPARE(run.exec(), ExitFailure);
    const QString message = what == QLatin1String("folder missing")
        ? QStringLiteral("tarvik: Cannot create file %1").arg(rig.options.file)
        : what == QLatin1String("line lost") ? QStringLiteral("tarvik: Serial line lost...")
                                             : QStringLiteral("tarvik: Aborted");
    QCOMPARE(rig.lastErrLine(), message);
    QVERIFY(!QFile::exists(rig.options.file));
}

void TestCliRun::receiveFromSx_data()
{
    QTest::addColumn<QByteArray>("object"); // the file sx sends
    QTest::addColumn<QString>("output");    // empty: standard output
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("said");

    const QByteArray text("\xab\x80 1 2 +\n'X' STO\n\xbb");
    const QByteArray string = BuildTransferImage(QByteArray(text).replace("\n", "\r\n")).bytes;
    QByteArray crlf = text;
    crlf.replace("\n", "\r\n");
    QTest::newRow("string to a file")
        << string << "text.txt" << crlf << "Received a string of 18 characters";
    QTest::newRow("string to standard output")
        << string << "" << crlf << "Received a string of 18 characters";
    // A real number: prolog 02933, eight bytes of value.
    const QByteArray real = QByteArray("HPHP48-R\x33\x29\x00\x00\x00\x00\x00\x00\x00\x10", 18);
    QTest::newRow("other object as received")
        << real << "real.hp" << QByteArray() << "written as received";
}

void TestCliRun::receiveFromSx()
{
    QFETCH(QByteArray, object);
    QFETCH(QString, output);
    QFETCH(QByteArray, expected);
    QFETCH(QString, said);
    CliRig rig(CliMode::Receive, QString());
    rig.options.file = output.isEmpty() ? QString() : rig.path(output);
    QTemporaryDir sxDir;
    writeTestFile(sxDir.filePath(QStringLiteral("object.hp")), object);
    LrzszRelay sx(rig.pty, QStringLiteral("sx"), sxDir.path());
    QVERIFY(sx.start(QStringLiteral("object.hp")));

    CliRun run(rig.options, rig.programDir, rig.console());
    QCOMPARE(run.exec(), ExitSuccess);
    QTRY_COMPARE_WITH_TIMEOUT(sx.process().state(), QProcess::NotRunning, 20000);
    QCOMPARE(sx.process().exitCode(), 0);

    const QByteArray written = output.isEmpty() ? rig.out : readTestFile(rig.options.file);
    if (expected.isEmpty()) {
        // As it came: the object, then the last block's padding.
        QCOMPARE(written.left(object.size()), object);
        QCOMPARE(written.size() % 128, 0);
    } else {
        QCOMPARE(written, expected);
    }
    if (!output.isEmpty())
        QVERIFY(rig.out.isEmpty());
    QVERIFY2(rig.errText().contains(QStringLiteral("Success - ")), qPrintable(rig.errText()));
    QVERIFY2(rig.lastErrLine().contains(said), qPrintable(rig.errText()));
}

void TestCliRun::receiveFailures_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("farEndGets"); // at the end, after the NAKs and ACKs
    QTest::newRow("sender cancels") << "cancel"
                                    << "tarvik: Aborted" << QByteArray();
    QTest::newRow("silence after a block")
        << "silence"
        << "tarvik: TimeOut waiting for sender..." << QByteArray("\x18\x18");
    QTest::newRow("line lost") << "hang up"
                               << "tarvik: Serial line lost..." << QByteArray();
    QTest::newRow("interrupted") << "interrupt"
                                 << "tarvik: Aborted" << QByteArray("\x18\x18");
    QTest::newRow("output folder missing") << "folder"
                                           << "" << QByteArray();
    QTest::newRow("object cut short")
        << "cut"
        << "tarvik: The object arrived incomplete: its length is more than came..."
        << QByteArray("\x06");
}

void TestCliRun::receiveFailures()
{
    QFETCH(QString, what);
    QFETCH(QString, message);
    QFETCH(QByteArray, farEndGets);
    CliRig rig(CliMode::Receive, QString());
    rig.options.file = rig.path(what == QLatin1String("folder") ? QStringLiteral("gone/out.txt")
                                                                : QStringLiteral("out.txt"));
    if (message.isEmpty())
        message = QStringLiteral("tarvik: Cannot create file %1").arg(rig.options.file);
    const QByteArray image = BuildTransferImage("1 2 +").bytes;
    const QByteArray longImage = BuildTransferImage(QByteArray(300, 'x')).bytes;
    CliRun run(rig.options, rig.programDir, rig.console(), FastClocks);
    QByteArray received;
    bool sent = false;
    connect(&rig.pty, &PtyPair::received, this, [&] {
        received += rig.pty.takeReceived();
        if (sent || !received.contains(Nak))
            return;
        sent = true;
        if (what == QLatin1String("cancel"))
            rig.pty.write(QByteArray("\x18\x18"));
        else if (what == QLatin1String("hang up"))
            rig.pty.hangUp();
        else if (what == QLatin1String("interrupt"))
            run.interrupt();
        else if (what == QLatin1String("folder"))
            rig.pty.write(xmodemFrame(image, 1) + QByteArray(1, Eot));
        else if (what == QLatin1String("cut"))
            rig.pty.write(xmodemFrame(longImage, 1) + QByteArray(1, Eot));
        else
            rig.pty.write(xmodemFrame(image, 1));
    });
    QCOMPARE(run.exec(), ExitFailure);
    QCOMPARE(rig.lastErrLine(), message);
    if (!farEndGets.isEmpty())
        QTRY_VERIFY(received.endsWith(farEndGets));
    QVERIFY(!QFile::exists(rig.options.file));
    QVERIFY(rig.out.isEmpty());
}

void TestCliRun::receiveStrayEot()
{
    // Noise that looks like EOT right after block 1, then the rest: the
    // whole string arrives, as lrzsz's rx gets it.
    CliRig rig(CliMode::Receive, QString());
    rig.options.file = rig.path(QStringLiteral("out.txt"));
    const QByteArray text = QByteArray("<< 1 2 + >>\n").repeated(25);
    const TransferImage image = BuildTransferImage(text);
    QCOMPARE(image.BlockCount, 3u);
    CliRun run(rig.options, rig.programDir, rig.console());
    QByteArray received;
    quint32 next = 1;
    connect(&rig.pty, &PtyPair::received, this, [&] {
        received += rig.pty.takeReceived();
        const bool asked = next == 1 ? received.contains(Nak) : received.count(Ack) >= int(next - 1);
        if (!asked || next > image.BlockCount + 1)
            return;
        QByteArray bytes = next <= image.BlockCount ? xmodemFrame(image.bytes, next) : QByteArray(1, Eot);
        if (next == 2)
            bytes.prepend(Eot);
        ++next;
        rig.pty.write(bytes);
    });
    QCOMPARE(run.exec(), ExitSuccess);
    QByteArray crlf = text;
    crlf.replace("\n", "\r\n");
    QCOMPARE(readTestFile(rig.options.file), crlf);
    QVERIFY2(rig.lastErrLine().contains(QStringLiteral("Received a string of 300 characters")),
             qPrintable(rig.errText()));
}

// An OUT that cannot be written is refused before the calculator hears a
// word: it would otherwise be told the object arrived, and the object lost.
void TestCliRun::outputRefusedBeforeTheLineOpens_data()
{
    QTest::addColumn<CliMode>("mode");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason");
    for (const CliMode mode : {CliMode::Receive, CliMode::Capture}) {
        const char *name = mode == CliMode::Receive ? "receive" : "capture";
        QTest::addRow("%s, folder missing", name) << mode << "folder missing"
                                                  << "";
        QTest::addRow("%s, a directory", name) << mode << "directory"
                                               << ": it is a directory";
        QTest::addRow("%s, a read-only file", name) << mode << "read-only"
                                                    << ": it is read-only";
    }
}

void TestCliRun::outputRefusedBeforeTheLineOpens()
{
    QFETCH(CliMode, mode);
    QFETCH(QString, what);
    QFETCH(QString, reason);
    CliRig rig(mode, QString());
    rig.options.file = rig.path(what == QLatin1String("folder missing") ? QStringLiteral("gone/out.bmp")
                                                                        : QStringLiteral("out.bmp"));
    if (what == QLatin1String("directory"))
        QVERIFY(QDir().mkdir(rig.options.file));
    if (what == QLatin1String("read-only")) {
        writeTestFile(rig.options.file, "old");
        QVERIFY(QFile::setPermissions(rig.options.file, QFileDevice::ReadOwner));
    }
    CliRun run(rig.options, rig.programDir, rig.console(), FastClocks);
    QSignalSpy opened(&run, &CliRun::lineOpened);
    // Should the line open after all, the run is ended rather than left
    // waiting for the calculator.
    connect(
        &run, &CliRun::lineOpened, this, [&] { run.interrupt(); }, Qt::QueuedConnection);
    QCOMPARE(run.exec(), ExitFailure);
    QCOMPARE(rig.lastErrLine(),
             QStringLiteral("tarvik: Cannot create file %1%2").arg(rig.options.file, reason));
    // The calculator's first NAK only ever follows the line's opening.
    QCOMPARE(opened.count(), 0);
    if (what == QLatin1String("read-only"))
        QCOMPARE(readTestFile(rig.options.file), QByteArray("old"));
}

// An OUT that is no regular file (a FIFO here, /dev/stdout or a device
// alike) takes the text where it is: a rename would put a regular file in
// its place.
void TestCliRun::receiveIntoAFifo()
{
    CliRig rig(CliMode::Receive, QString());
    rig.options.file = rig.path(QStringLiteral("out.fifo"));
    const QByteArray native = QFile::encodeName(rig.options.file);
    QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    const int reader = ::open(native.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    const QByteArray image = BuildTransferImage("1 2 +\r\nDROP").bytes;
    CliRun run(rig.options, rig.programDir, rig.console(), FastClocks);
    bool sent = false;
    connect(&rig.pty, &PtyPair::received, this, [&] {
        if (!sent && rig.pty.takeReceived().contains(Nak)) {
            sent = true;
            rig.pty.write(xmodemFrame(image, 1) + QByteArray(1, Eot));
        }
    });
    QCOMPARE(run.exec(), ExitSuccess);
    char bytes[64] = {};
    const ssize_t got = ::read(reader, bytes, sizeof bytes);
    ::close(reader);
    QCOMPARE(QByteArray(bytes, int(qMax<ssize_t>(got, 0))), QByteArray("1 2 +\r\nDROP"));
    struct stat status
    {
    };
    QCOMPARE(::lstat(native.constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
}

void TestCliRun::silentLineGivesUp_data()
{
    QTest::addColumn<CliMode>("mode");
    QTest::newRow("receive") << CliMode::Receive;
    QTest::newRow("capture") << CliMode::Capture;
}

void TestCliRun::silentLineGivesUp()
{
    QFETCH(CliMode, mode);
    CliRig rig(mode, QString());
    rig.options.file = rig.path(QStringLiteral("out.bmp"));
    rig.options.timeoutSeconds = 1;
    QByteArray received;
    connect(&rig.pty, &PtyPair::received, this, [&] { received += rig.pty.takeReceived(); });
    CliRun run(rig.options, rig.programDir, rig.console(), FastClocks);
    QCOMPARE(run.exec(), ExitFailure);
    QCOMPARE(rig.lastErrLine(), QStringLiteral("tarvik: No sender"));
    QVERIFY(!QFile::exists(rig.options.file));
    // A sender that started just then hears that the receive is off.
    if (mode == CliMode::Receive)
        QTRY_VERIFY(received.endsWith("\x18\x18"));
}

void TestCliRun::printNotOneScreen_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("longer than a screen")
        << 1300
        << "tarvik: the print is longer than one screen (1300 bytes and more); the picture holds its "
           "first 1080";
    QTest::newRow("stops short") << 700
                                 << "tarvik: the print stopped after 700 of 1080 bytes; the picture "
                                    "holds what came";
}

void TestCliRun::printNotOneScreen()
{
    // The picture as far as the print came, a message, and no wait.
    QFETCH(int, bytes);
    QFETCH(QString, message);
    CliRig rig(CliMode::Capture, QString());
    rig.options.file = rig.path(QStringLiteral("screen.bmp"));
    rig.options.timeoutSeconds = 1;
    const QByteArray stream = (printStream() + printStream()).left(bytes);
    CliRun run(rig.options, rig.programDir, rig.console(), FastClocks);
    connect(&run, &CliRun::lineOpened, this, [&] { rig.pty.write(stream); });
    QCOMPARE(run.exec(), ExitFailure);
    QCOMPARE(rig.lastErrLine(), message);
    const QImage picture = QImage::fromData(readTestFile(rig.options.file));
    QCOMPARE(picture.size(), QSize(ScreenWidthPixels, ScreenHeightPixels));
    QByteArray screen = stream.left(ScreenPrintBytes);
    screen.resize(ScreenPrintBytes, '\0');
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if ((picture.pixel(x, y) == qRgb(0, 0, 0)) != shownBlack(screen, x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
    }
}

// Standard output on a full disk: the object does not reach it, and the
// run says so instead of reporting success.
void TestCliRun::receiveToAFullStandardOutput()
{
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly))
        QSKIP("this system has no /dev/full");
    CliRig rig(CliMode::Receive, QString());
    QTemporaryDir sxDir;
    const QByteArray string = BuildTransferImage("\xab 1 2 + \xbb").bytes;
    writeTestFile(sxDir.filePath(QStringLiteral("object.hp")), string);
    LrzszRelay sx(rig.pty, QStringLiteral("sx"), sxDir.path());
    QVERIFY(sx.start(QStringLiteral("object.hp")));

    CliConsole console = rig.console();
    console.out = &full;
    CliRun run(rig.options, rig.programDir, console);
    QCOMPARE(run.exec(), ExitFailure);
    QTRY_COMPARE_WITH_TIMEOUT(sx.process().state(), QProcess::NotRunning, 20000);
    QCOMPARE(rig.lastErrLine(), QStringLiteral("tarvik: Cannot write to standard output"));
    QVERIFY2(!rig.errText().contains(QStringLiteral("Success - ")), qPrintable(rig.errText()));
}

QTEST_GUILESS_MAIN(TestCliRun)
#include "tst_clirun.moc"
