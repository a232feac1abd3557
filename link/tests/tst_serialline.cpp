// SPDX-License-Identifier: MIT
#include "serialline.h"

#include "portaccess.h"
#include "profile.h"
#include "ptypair.h"
#include "secondreader.h"
#include "socatbridge.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Passes of the event loop. A hung-up device stays readable: a port still
// watching it would be told again on each pass, and a report queued for
// later would be delivered by them.
void runEventLoopPasses()
{
    // A fixed number of passes keeps the wait finite even when a device reports something on each
    // of them.
    for (int pass = 0; pass < 10; ++pass)
        QCoreApplication::processEvents();
}

// Whether another process, of another user when we are root (who may open
// any device, also one taken exclusively), can open the device; the pty's
// slave is opened to everyone first so that only exclusiveness can refuse.
bool othersCanOpen(const QString &device)
{
    // The second "sh" becomes $0 and the device $1, so the shell never parses the path as code.
    // The redirection opens the device for reading and writing, and when it fails the shell exits
    // with a nonzero code.
    QProcess opener;
    QStringList command{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                        QStringLiteral("exec 3<>\"$1\""), QStringLiteral("sh"), device};
    if (::geteuid() == 0) {
        ::chmod(QFile::encodeName(QFileInfo(device).canonicalFilePath()).constData(), 0666);
        // setpriv wants to be told what to do with the supplementary groups when the group
        // changes, hence --clear-groups. The shell command follows as its arguments.
        command = QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                              QStringLiteral("--clear-groups")}
            + command;
        opener.start(QStringLiteral("setpriv"), command);
    } else {
        // takeFirst has removed the program from the list before start runs, and start takes the
        // list by reference, so it sees the arguments alone.
        opener.start(command.takeFirst(), command);
    }
    // An opener that cannot start, or hangs past ten seconds, counts as a refusal too. A false
    // result therefore means something only where the same call has been seen to return true.
    return opener.waitForFinished(10000) && opener.exitStatus() == QProcess::NormalExit
        && opener.exitCode() == 0;
}

// The advice of the open failure's box, then the device and the reason.
QString openFailureText(const QString &device, const QString &reason)
{
    // Both places are filled by one arg call, so a %1 inside the reason is not replaced here.
    // secondOpenOfHeldDeviceFails relies on this: it passes a reason with %1 in it and fills in
    // the PID afterwards.
    return QStringLiteral("Troubleshooting: Try a different COM port.\n%1: %2").arg(device, reason);
}

// Whether the pty's buffer toward the far end has room, seen from a
// descriptor of the slave side.
bool ptyTakesMore(int slaveFd)
{
    // A timeout of 0 makes poll answer at once. The test for POLLOUT is needed because poll also
    // returns 1 for a hang-up or an error.
    pollfd slave{slaveFd, POLLOUT, 0};
    return ::poll(&slave, 1, 0) == 1 && (slave.revents & POLLOUT) != 0;
}

// A lock file for a test, removed at the end however the test ends.
struct LockFile
{
    QString path;
    // QVERIFY and QCOMPARE leave a test by returning from it, so cleanup written at the end would
    // be skipped; a destructor still runs.
    ~LockFile()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

} // namespace

// Drives SerialLine against pseudo-terminals, where PtyPair or SocatBridge plays the far end of
// the cable. Most tests get a Rig from makeRig, change its settings if needed, and then follow
// InitComPort, traffic and CloseComPort. The port asks for its settings through a callback, so a
// change made between two opens counts for the second. Arrivals and losses are reported by
// signals, which is why the checks on them let the event loop run.
class TestSerialLine : public QObject
{
    Q_OBJECT
private slots:
    void dcbFromIndexes_data();
    void dcbFromIndexes();
    void indexOutOfRangeOpensNothing();
    void readsPortsSection();
    void platformDevices();
    void opensConfiguredDeviceAndMovesBytes();
    void flushDropsEarlierBytes();
    void reopenUsesNewPort();
    void missingPortFailsOpenAndClose();
    void secondOpenOfHeldDeviceFails();
    void farEndVanishing();
    void fullOutputQueueWaits();
    void secondReaderIsNoLoss();
    void deviceHeldByAnotherProcessRefused();
    void bridgedPortCarriesBothWays();
    void lockFiles_data();
    void lockFiles();
    void takenExclusivelyWhileOpen();
    void deviceChoices();

private:
    // The order of the members matters: port is destroyed before settings, so the callback inside
    // the port never outlives what it reads.
    struct Rig
    {
        SerialLineSettings settings;
        std::unique_ptr<SerialLine> port;
    };
    static std::unique_ptr<Rig> makeRig(const QString &com1Device);
};

// The callback holds the Rig's address, so the Rig lives on the heap: moving the unique_ptr out to
// the caller leaves that address unchanged. The callback returns a copy of the settings as they
// are at the time of the call. Only the first port is given a device; a test that selects another
// port sets its entry itself.
std::unique_ptr<TestSerialLine::Rig> TestSerialLine::makeRig(const QString &com1Device)
{
    auto rig = std::make_unique<Rig>();
    rig->settings.devices[0] = com1Device;
    Rig *raw = rig.get();
    rig->port = std::make_unique<SerialLine>([raw] { return raw->settings; });
    return rig;
}

// Both indexes count from 0: ports 0 to 3 are COM1 to COM4, and speeds 0 to 3 are 1200, 2400, 4800
// and 9600. So 2 and 1 give COM3 at 2400. In the rows marked invalid the name and speed are
// placeholders that the test does not fetch.
void TestSerialLine::dcbFromIndexes_data()
{
    QTest::addColumn<int>("comPort");
    QTest::addColumn<int>("baudRate");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("portName");
    QTest::addColumn<int>("bitsPerSecond");
    QTest::newRow("defaults") << 0 << 3 << true << "COM1" << 9600;
    QTest::newRow("COM3 at 2400") << 2 << 1 << true << "COM3" << 2400;
    QTest::newRow("COM4 at 1200") << 3 << 0 << true << "COM4" << 1200;
    QTest::newRow("COM2 at 4800") << 1 << 2 << true << "COM2" << 4800;
    QTest::newRow("port out of range") << 7 << 2 << false << "" << 0;
    QTest::newRow("speed out of range") << 1 << 200 << false << "" << 0;
    QTest::newRow("negative") << -1 << -1 << false << "" << 0;
}

void TestSerialLine::dcbFromIndexes()
{
    QFETCH(int, comPort);
    QFETCH(int, baudRate);
    QFETCH(bool, valid);
    // An index out of range gives an empty optional, so the fields may be looked at only in the
    // valid case.
    const std::optional<CommDcb> dcb = commDcbFor(comPort, baudRate);
    QCOMPARE(dcb.has_value(), valid);
    if (valid) {
        QFETCH(QString, portName);
        QFETCH(int, bitsPerSecond);
        QCOMPARE(dcb->portIndex, comPort);
        QCOMPARE(dcb->portName(), portName);
        QCOMPARE(dcb->baudRate, bitsPerSecond);
    }
}

void TestSerialLine::indexOutOfRangeOpensNothing()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    auto rig = makeRig(pty.slavePath());
    QVERIFY(rig->port->InitComPort().isOk());
    // A successful open and close comes first so that there is an id to compare with. The failed
    // open below must leave it alone, unlike a failure to open the device, after which the id is
    // negative.
    const qint16 earlier = rig->port->ComId();
    QVERIFY(rig->port->CloseComPort().isOk());
    // The first index past the end, as ports run from 0 to 3.
    rig->settings.ComPort = 4;
    const Status opened = rig->port->InitComPort();
    QVERIFY(!opened.isOk());
    QCOMPARE(opened.errorText(), QStringLiteral("BuildComDCB failure!"));
    QCOMPARE(opened.errorCaption(), QStringLiteral("InitComPort"));
    QVERIFY(!rig->port->isOpen());
    QCOMPARE(rig->port->ComId(), earlier);
}

void TestSerialLine::readsPortsSection()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("TARVIK.INI")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file mixes the case of its keys and has a section ahead of [Ports], so the reader must
    // ignore case and pick the right section. COM2 and COM4 are absent and must come back empty.
    file.write("[Settings]\r\nComPort=1\r\n[Ports]\r\nCOM1=/dev/ttyUSB0\r\ncom3=/dev/ttyACM1\r\n");
    file.close();
    const std::array<QString, 4> devices = readPortDevices(ProfileFile(file.fileName()));
    QCOMPARE(devices[0], QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(devices[1], QString());
    QCOMPARE(devices[2], QStringLiteral("/dev/ttyACM1"));
    QCOMPARE(devices[3], QString());
}

// A configured entry wins; an empty one falls back to /dev/ttyS with the port's index, which is
// one less than the COM number. Index 3, that is COM4, becomes /dev/ttyS3.
void TestSerialLine::platformDevices()
{
    std::array<QString, 4> devices;
    devices[1] = QStringLiteral("/dev/ttyUSB3");
    QCOMPARE(portDevice(devices, 1), QStringLiteral("/dev/ttyUSB3"));
    QCOMPARE(portDevice(devices, 0), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(portDevice(devices, 3), QStringLiteral("/dev/ttyS3"));
}

void TestSerialLine::opensConfiguredDeviceAndMovesBytes()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    auto rig = makeRig(pty.slavePath());
    rig->settings.BaudRate = 1;
    QVERIFY(rig->port->InitComPort().isOk());
    QCOMPARE(rig->port->lastDcb().portName(), QStringLiteral("COM1"));
    QCOMPARE(rig->port->lastDcb().baudRate, 2400);
    QCOMPARE(rig->port->lastDevice(), pty.slavePath());
    QVERIFY(rig->port->ComId() >= 0);

    QSignalSpy arrived(rig->port.get(), &SerialLine::bytesArrived);
    // A terminal in line mode would treat 0x15 as "erase the line" and hold input back until a
    // newline. Seeing both bytes arrive shows that the port has switched the device to raw input.
    QVERIFY(pty.write(QByteArray("\x15\x06", 2)));
    QTRY_COMPARE(rig->port->bytesWaiting(), 2);
    QVERIFY(arrived.count() > 0);
    char byte = 0;
    QCOMPARE(rig->port->ReadComm(&byte, 1), 1);
    QCOMPARE(byte, '\x15');
    // Reading takes bytes out of the count: two waited, one was read, one is left.
    QCOMPARE(rig->port->bytesWaiting(), 1);

    // 0x13 is XOFF, which software flow control uses as a pause; here it has to travel as plain
    // data.
    const QByteArray block(132, '\x13');
    QCOMPARE(rig->port->WriteComm(block.constData(), int(block.size())), 132);
    QByteArray far;
    // The macro evaluates its expression again on each try, so += gathers the block from however
    // many pieces it arrives in.
    QTRY_VERIFY((far += pty.takeReceived()).size() >= 132);
    QCOMPARE(far, block);

    QVERIFY(rig->port->CloseComPort().isOk());
    QVERIFY(!rig->port->isOpen());
    // Reading a closed port gives 0 bytes and leaves no error to handle.
    QCOMPARE(rig->port->ReadComm(&byte, 1), 0);
}

void TestSerialLine::flushDropsEarlierBytes()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    // Written before the port opens, so these nine bytes already wait in the device when
    // InitComPort clears it. Had they survived, the count below would go past 1 and the first byte
    // read would not be 'N'.
    QVERIFY(pty.write("old bytes"));
    auto rig = makeRig(pty.slavePath());
    QVERIFY(rig->port->InitComPort().isOk());
    QVERIFY(pty.write("N"));
    QTRY_COMPARE(rig->port->bytesWaiting(), 1);
    char byte = 0;
    QCOMPARE(rig->port->ReadComm(&byte, 1), 1);
    QCOMPARE(byte, 'N');
}

void TestSerialLine::reopenUsesNewPort()
{
    PtyPair first;
    PtyPair second;
    QVERIFY(first.isValid() && second.isValid());
    auto rig = makeRig(first.slavePath());
    rig->settings.devices[2] = second.slavePath();
    QVERIFY(rig->port->InitComPort().isOk());
    const qint16 firstId = rig->port->ComId();
    QVERIFY(rig->port->CloseComPort().isOk());
    // Closing keeps the last id, so ComId alone does not tell whether the port is open; isOpen
    // does.
    QCOMPARE(rig->port->ComId(), firstId);

    // The port itself is not told of the change: the next InitComPort fetches the settings again
    // and finds the third entry, COM3.
    rig->settings.ComPort = 2;
    QVERIFY(rig->port->InitComPort().isOk());
    QCOMPARE(rig->port->lastDcb().portName(), QStringLiteral("COM3"));
    QCOMPARE(rig->port->lastDcb().baudRate, 9600);
    QCOMPARE(rig->port->lastDevice(), second.slavePath());
    QVERIFY(rig->port->ComId() >= 0);
    // A new open gets an id of its own, so a caller can tell it from the earlier one.
    QVERIFY(rig->port->ComId() != firstId);
    QVERIFY(rig->port->WriteComm("x", 1) == 1);
    QByteArray far;
    QTRY_COMPARE(far += second.takeReceived(), QByteArray("x"));
    QVERIFY(rig->port->CloseComPort().isOk());
}

void TestSerialLine::missingPortFailsOpenAndClose()
{
    QTemporaryDir dir;
    auto rig = makeRig(dir.filePath(QStringLiteral("no-such-device")));
    const Status opened = rig->port->InitComPort();
    QVERIFY(!opened.isOk());
    QCOMPARE(opened.errorText(),
             openFailureText(dir.filePath(QStringLiteral("no-such-device")),
                             QStringLiteral("no such device")));
    QCOMPARE(opened.errorCaption(), QStringLiteral("InitComPort:OpenComm failure"));
    // The reason stays with the failure for whoever says why.
    QCOMPARE(opened.errorReason(), QStringLiteral("no such device"));
    QVERIFY(rig->port->ComId() < 0);
    // Nothing was opened, so closing fails as well, with a caption of its own and the advice
    // without device or reason.
    const Status closed = rig->port->CloseComPort();
    QVERIFY(!closed.isOk());
    QCOMPARE(closed.errorText(), QStringLiteral("Troubleshooting: Try a different COM port."));
    QCOMPARE(closed.errorCaption(), QStringLiteral("CloseComm failure!"));
}

void TestSerialLine::secondOpenOfHeldDeviceFails()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    auto holder = makeRig(pty.slavePath());
    QVERIFY(holder->port->InitComPort().isOk());
    auto other = makeRig(pty.slavePath());
    const Status opened = other->port->InitComPort();
    // The holder is in this same process, so the PID named is our own. Only the start of the text
    // is compared, because the path of the lock file follows the bracket and is not known here.
    QVERIFY2(opened.errorText().startsWith(
                 openFailureText(pty.slavePath(), QStringLiteral("locked by PID %1 ("))
                     .arg(QCoreApplication::applicationPid())),
             qPrintable(opened.errorText()));
    QCOMPARE(opened.errorCaption(), QStringLiteral("InitComPort:OpenComm failure"));
    QVERIFY(other->port->ComId() < 0);
}

void TestSerialLine::farEndVanishing()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    auto rig = makeRig(pty.slavePath());
    QVERIFY(rig->port->InitComPort().isOk());
    QSignalSpy lost(rig->port.get(), &SerialLine::lineLost);
    // With the far end gone, the line must close itself and report it once. The later passes, the
    // write and the close must not bring a second report.
    pty.hangUp();
    QTRY_COMPARE(lost.count(), 1);
    QVERIFY(!rig->port->isOpen());
    runEventLoopPasses();
    QCOMPARE(lost.count(), 1);
    // A write after the loss takes nothing and returns 0 instead of blocking.
    QCOMPARE(rig->port->WriteComm("x", 1), 0);
    // Closing still succeeds here, unlike after a failed open, so the usual cleanup after a
    // transfer needs no special case for a lost line.
    QVERIFY(rig->port->CloseComPort().isOk());
    QCoreApplication::processEvents();
    QCOMPARE(lost.count(), 1);
}

void TestSerialLine::fullOutputQueueWaits()
{
    // A far end that takes nothing: the pty's buffer fills, then the line's
    // own queue; every write is still taken whole and the line stays open.
    PtyPair pty;
    QVERIFY(pty.isValid());
    auto rig = makeRig(pty.slavePath());
    QVERIFY(rig->port->InitComPort().isOk());
    QSignalSpy lost(rig->port.get(), &SerialLine::lineLost);
    pty.setReading(false);
    QByteArray sent;
    int writesAfterFull = 0;
    // Past the full pty, more than 2048 bytes of frames wait on our side.
    constexpr int FramesAfterFull = 40;
    // The limit of 20000 frames, about 2.6 million bytes, ends the loop if the pty never fills;
    // the check of writesAfterFull below then fails.
    for (int frame = 0; frame < 20000 && writesAfterFull < FramesAfterFull; ++frame) {
        // Each frame is different, so that a lost or reordered one shows.
        QByteArray block(132, char(frame % 251));
        block[0] = '\x01';
        // The frame number is stored low byte first. Frame 300 is filled with 300 % 251 = 49 and
        // carries 0x2c and 0x01, since 300 = 1 * 256 + 44.
        block[1] = char(frame & 0xff);
        block[2] = char((frame >> 8) & 0xff);
        QCOMPARE(rig->port->WriteComm(block.constData(), int(block.size())), 132);
        sent += block;
        QCoreApplication::processEvents();
        // Once the pty has been seen full, each further frame counts, even if room appears again
        // for a moment. The frame that first finds it full counts as 1.
        if (writesAfterFull > 0 || !ptyTakesMore(pty.slaveHolderFd()))
            ++writesAfterFull;
    }
    QCOMPARE(writesAfterFull, FramesAfterFull);
    QCOMPARE(lost.count(), 0);
    QVERIFY(rig->port->isOpen());

    // Once the far end reads again, every byte goes out, in order.
    pty.setReading(true);
    QByteArray far;
    QTRY_VERIFY_WITH_TIMEOUT((far += pty.takeReceived()).size() >= sent.size(), 10000);
    // The wait above ends at "at least as many"; this check also catches bytes sent twice.
    QCOMPARE(far.size(), sent.size());
    QVERIFY(far == sent);
    QCOMPARE(rig->port->WriteComm("x", 1), 1);
    QByteArray after;
    QTRY_COMPARE(after += pty.takeReceived(), QByteArray("x"));
    QCOMPARE(lost.count(), 0);
}

void TestSerialLine::secondReaderIsNoLoss()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    SecondReader other(pty.slaveHolderFd());
    auto rig = makeRig(pty.slavePath());
    QVERIFY(rig->port->InitComPort().isOk());
    QSignalSpy lost(rig->port.get(), &SerialLine::lineLost);
    // One byte at a time, each taken by one of the two before the next.
    for (int i = 1; i <= 50; ++i) {
        QVERIFY(pty.write("C"));
        // The two counts together must reach exactly i, so no byte is dropped or delivered to
        // both. Waiting here before the next write lets either reader win each byte.
        QVERIFY(QTest::qWaitFor([&] { return other.taken + rig->port->bytesWaiting() == i; }));
    }
    // Without a byte taken by the other reader there was no contest, and the absence of a loss
    // would prove nothing.
    QVERIFY(other.taken > 0);
    QCOMPARE(lost.count(), 0);
    QVERIFY(rig->port->isOpen());

    // With the other program gone, bytes reach the line again.
    other.stop();
    char byte = 0;
    // Empties the line of the bytes it won, so that the count of 2 below belongs to "ok" alone.
    while (rig->port->ReadComm(&byte, 1) == 1) {
    }
    QVERIFY(pty.write("ok"));
    QTRY_COMPARE(rig->port->bytesWaiting(), 2);
    QCOMPARE(lost.count(), 0);
}

void TestSerialLine::deviceHeldByAnotherProcessRefused()
{
#if !defined(Q_OS_LINUX)
    QSKIP("Only Linux shows which process holds a device");
#else
    PtyPair pty;
    QVERIFY(pty.isValid());
    QProcess holder;
    // The child gets the slave as its standard input, which keeps the device open for as long as
    // sleep runs. It takes no lock, so the open files of the process are what gives it away.
    holder.setStandardInputFile(pty.slavePath());
    holder.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(holder.waitForStarted());
    // /proc shows the resolved path of an open file, so the comparison needs the canonical one.
    const QString slave = QFileInfo(pty.slavePath()).canonicalFilePath();
    const QString stdinLink = QStringLiteral("/proc/%1/fd/0").arg(holder.processId());
    // Waits until descriptor 0 of the child really is the slave; opening the port earlier could
    // find the device still free.
    QTRY_COMPARE(QFileInfo(stdinLink).symLinkTarget(), slave);

    auto rig = makeRig(pty.slavePath());
    const Status opened = rig->port->InitComPort();
    QVERIFY(!opened.isOk());
    QCOMPARE(opened.errorText(),
             openFailureText(pty.slavePath(),
                             QStringLiteral("in use by PID %1 (sleep)").arg(holder.processId())));
    QCOMPARE(opened.errorCaption(), QStringLiteral("InitComPort:OpenComm failure"));
    QVERIFY(rig->port->ComId() < 0);
    QVERIFY(!rig->port->isOpen());

    holder.kill();
    // Waiting also reaps the child, so its entry in /proc and its hold on the device are gone
    // before the port is tried again with the same settings.
    QVERIFY(holder.waitForFinished());
    QVERIFY(rig->port->InitComPort().isOk());
    QVERIFY(rig->port->CloseComPort().isOk());
#endif
}

void TestSerialLine::bridgedPortCarriesBothWays()
{
    // socat holds both slaves of its bridge open, and both masters: it is
    // the cable, not a second program on the line.
    SocatBridge bridge;
    QVERIFY(bridge.isValid());
    auto rig = makeRig(bridge.nearPath());
    const Status opened = rig->port->InitComPort();
    QVERIFY2(opened.isOk(), qPrintable(opened.errorText()));
    QCOMPARE(rig->port->lastDevice(), bridge.nearPath());

    // 3 + 128 + 1 = 132 bytes, the last of them zero. The block is built and compared by length,
    // as a C string would end too early.
    const QByteArray block = QByteArray("\x01\x01\xfe") + QByteArray(128, '\x13') + QByteArray(1, '\x00');
    QCOMPARE(rig->port->WriteComm(block.constData(), int(block.size())), int(block.size()));
    QByteArray far;
    QTRY_VERIFY((far += bridge.takeReceived()).size() >= block.size());
    QCOMPARE(far, block);

    // 0x15 and 0x04 are the usual "erase line" and "end of file" characters of a terminal, so this
    // direction works only if both ends of the bridge pass bytes raw.
    QVERIFY(bridge.write(QByteArray("\x15\x06\x18\x04", 4)));
    QTRY_COMPARE(rig->port->bytesWaiting(), 4);
    char answer[4] = {};
    QCOMPARE(rig->port->ReadComm(answer, 4), 4);
    QCOMPARE(QByteArray(answer, 4), QByteArray("\x15\x06\x18\x04", 4));
    QVERIFY(rig->port->CloseComPort().isOk());

    // The line opens again, as for the next transfer.
    QVERIFY(rig->port->InitComPort().isOk());
    QVERIFY(rig->port->CloseComPort().isOk());
}

void TestSerialLine::lockFiles_data()
{
    QTest::addColumn<QByteArray>("format"); // the lock's text, %1 for the PID
    QTest::addColumn<QString>("name");      // %1 for the pty's number
    QTest::addColumn<bool>("ownerAlive");
    // Written an hour before the process that has its PID now started.
    QTest::addColumn<bool>("writtenBeforeOwner");
    // With PID 1234 and /dev/pts/7 this row makes /var/lock/LCK..pts_7, holding the PID padded
    // with spaces to ten places and a newline.
    QTest::newRow("UUCP, as cu and minicom write it")
        << QByteArray("%1\n") << "LCK..pts_%1" << true << false;
    QTest::newRow("UUCP, by the device's last name") << QByteArray("%1\n") << "LCK..%1" << true << false;
    QTest::newRow("Qt's") << QByteArray("%1\nminicom\nsomehost\n") << "LCK..pts_%1" << true << false;
    QTest::newRow("UUCP, owner gone") << QByteArray("%1\n") << "LCK..pts_%1" << false << false;
    QTest::newRow("UUCP, PID given again") << QByteArray("%1\n") << "LCK..pts_%1" << true << true;
    QTest::newRow("UUCP by last name, PID given again")
        << QByteArray("%1\n") << "LCK..%1" << true << true;
    // As the program that has the PID now would write it, on this machine.
    QTest::newRow("Qt's, PID given again")
        << QByteArray("%1\nsleep\n%2\n") << "LCK..pts_%1" << true << true;
}

void TestSerialLine::lockFiles()
{
#if !defined(Q_OS_LINUX)
    QSKIP("The lock folders are those of Linux");
#else
    QFETCH(QByteArray, format);
    QFETCH(QString, name);
    QFETCH(bool, ownerAlive);
    QFETCH(bool, writtenBeforeOwner);
    // Some systems let only certain users or groups write here; without a lock file there is
    // nothing to test.
    if (!QFileInfo(QStringLiteral("/var/lock")).isWritable())
        QSKIP("/var/lock cannot be written here");
    PtyPair pty;
    QVERIFY(pty.isValid());
    QProcess owner;
    owner.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(owner.waitForStarted());
    // Kept now because QProcess reports 0 as the PID once the process has finished.
    const qint64 pid = owner.processId();
    if (!ownerAlive) {
        owner.kill();
        // Until it is reaped, a killed child keeps its PID and would still look like a living
        // owner.
        QVERIFY(owner.waitForFinished());
    }
    const QString number = QFileInfo(pty.slavePath()).fileName();
    // Set up before the file is created, so that a failure at any later step still removes it from
    // the shared folder.
    LockFile lock{QStringLiteral("/var/lock/") + name.arg(number)};
    QByteArray text = format;
    text.replace("%1", QByteArray::number(pid).rightJustified(10, ' '));
    text.replace("%2", QSysInfo::machineHostName().toUtf8());
    {
        QFile file(lock.path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(text), text.size());
        if (writtenBeforeOwner) {
            // Data still in the buffer would be written on close and set the time back to now, so
            // it goes out before the time is changed.
            QVERIFY(file.flush());
            // The owner started moments ago, so a file dated an hour back must come from an
            // earlier holder of the same PID.
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
        }
    }

    {
        // The inner scope destroys the port before the lock file is read again below, so the
        // destructor's effect on the lock is covered too.
        auto rig = makeRig(pty.slavePath());
        const Status opened = rig->port->InitComPort();
        if (!ownerAlive || writtenBeforeOwner) {
            // A lock left behind by a program that is gone counts for
            // nothing, nor does one whose PID has since been given to a
            // program that started after it was written; neither stands in
            // the way the next time either.
            QVERIFY2(opened.isOk(), qPrintable(opened.errorText()));
            QVERIFY(rig->port->CloseComPort().isOk());
            const Status again = rig->port->InitComPort();
            QVERIFY2(again.isOk(), qPrintable(again.errorText()));
            QVERIFY(rig->port->CloseComPort().isOk());
            if (ownerAlive) {
                owner.kill();
                QVERIFY(owner.waitForFinished());
            }
            return;
        }
        QVERIFY(!opened.isOk());
        QCOMPARE(opened.errorText(),
                 openFailureText(pty.slavePath(),
                                 QStringLiteral("locked by PID %1 (%2)").arg(pid).arg(lock.path)));
        // The refused open left nothing to close, so this fails just as for a missing device.
        QVERIFY(!rig->port->CloseComPort().isOk());
    }
    // The lock of a live program stays as it was, also after the line is gone.
    QFile file(lock.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte for byte: the port may neither remove the lock of another program nor write
    // its own PID into it.
    QCOMPARE(file.readAll(), text);
    owner.kill();
    QVERIFY(owner.waitForFinished());
#endif
}

void TestSerialLine::takenExclusivelyWhileOpen()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    // Shows first that the helper can open the device at all, so the refusal below can only come
    // from our port holding it. The last check shows that closing gives the device back.
    QVERIFY(othersCanOpen(pty.slavePath()));
    auto rig = makeRig(pty.slavePath());
    QVERIFY(rig->port->InitComPort().isOk());
    QVERIFY(!othersCanOpen(pty.slavePath()));
    QVERIFY(rig->port->CloseComPort().isOk());
    QVERIFY(othersCanOpen(pty.slavePath()));
}


void TestSerialLine::deviceChoices()
{
    // A /dev of its own: FIFOs stand in for the device files.
    QTemporaryDir dev;
    QVERIFY(QDir(dev.path()).mkpath(QStringLiteral("serial/by-id")));
    // The names test both choice and order: "null" and "tty" are no serial ports and must be left
    // out, and ttyS2 must come before ttyS10, which plain text order would reverse.
    for (const char *name : {"ttyS10", "ttyS2", "ttyACM0", "ttyUSB1", "ttyUSB0", "null", "tty"})
        QCOMPARE(::mkfifo(QFile::encodeName(dev.filePath(QLatin1String(name))).constData(), 0600), 0);
    QVERIFY(QFile::link(QStringLiteral("../../ttyUSB1"),
                        dev.filePath(QStringLiteral("serial/by-id/usb-FTDI_FT232R-if00-port0"))));
    QStringList paths;
    QStringList labels;
    for (const SerialDeviceChoice &choice : serialDeviceChoices(dev.path())) {
        paths << QDir(dev.path()).relativeFilePath(choice.path);
        labels << choice.label;
    }
    // Names by id come first, then the USB, ACM and built-in ports, each group sorted by number.
    // ttyUSB1 is listed twice, once through its link and once directly.
    QCOMPARE(paths,
             (QStringList{"serial/by-id/usb-FTDI_FT232R-if00-port0", "ttyUSB0", "ttyUSB1", "ttyACM0",
                          "ttyS2", "ttyS10"}));
    // A link's label adds the device it leads to in brackets; a plain device is labelled with its
    // path alone.
    QCOMPARE(labels.first(),
             dev.filePath(QStringLiteral("serial/by-id/usb-FTDI_FT232R-if00-port0 (ttyUSB1)")));
    QCOMPARE(labels.at(1), dev.filePath(QStringLiteral("ttyUSB0")));
}

// No widgets are used, so a core application without a display is enough; it still provides the
// event loop that the signals and timed waits need.
QTEST_GUILESS_MAIN(TestSerialLine)
#include "tst_serialline.moc"
