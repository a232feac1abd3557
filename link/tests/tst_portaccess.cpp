// SPDX-License-Identifier: MIT
#include "portaccess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// The start of a process as the system gives it may lie up to a second
// before the real one: the boot time it is counted from has whole seconds.
constexpr qint64 StartSlackMs = 2000;

// A program that sleeps, started for a test and killed at its end however
// the test ends.
struct Sleeper
{
    // Callers reach into this for the PID and for killing the program early, so the destructor
    // must cope with a process that has already ended.
    QProcess process;
    explicit Sleeper(const QString &program = QStringLiteral("sleep"))
    {
        // start() returns before the program runs, so a test waits with waitForStarted() before it
        // asks for the PID. The argument 30 is in seconds and also ends a child that nobody kills.
        process.start(program, {QStringLiteral("30")});
    }
    ~Sleeper()
    {
        // False when the program never started or when the test has already killed it and waited
        // for its end.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            // kill() only sends the signal. Without the wait the QProcess member would be
            // destroyed while its process is still running.
            process.waitForFinished();
        }
    }
};

// Writes a lock file and sets its modification time.
bool writeLock(const QString &path, const QByteArray &text, const QDateTime &written)
{
    QFile file(path);
    // The flush has to come before setFileTime: bytes still buffered would reach the file later
    // and set its modification time to now, losing the time under test.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush()
        && file.setFileTime(written, QFileDevice::FileModificationTime);
}

} // namespace

// QTest runs the private slots as tests. A slot ending in _data fills a table first, then the slot
// of the same name runs once per row.
class TestPortAccess : public QObject
{
    Q_OBJECT
private slots:
    void startTicksFromStat_data();
    void startTicksFromStat();
    void lockMayBeOwnedBy_data();
    void lockMayBeOwnedBy();
    void startTimeOfProcesses();
    void startTimeOfOddlyNamedProcess();
    void findPortLock_data();
    void findPortLock();
};

void TestPortAccess::startTicksFromStat_data()
{
    QTest::addColumn<QByteArray>("stat");
    QTest::addColumn<qint64>("ticks"); // -1: none
    // Each row that uses this tail puts eleven fields before it, which makes 2792167 field 22 of
    // the line, the start in clock ticks since boot. The value 18446744073709551615 does not fit a
    // qint64, so reading every field as one would fail.
    const QByteArray tail = " 0 0 0 0 0 0 20 0 1 0 2792167 3133440 366 18446744073709551615 0\n";
    QTest::newRow("plain name") << QByteArray("11126 (cat) R 11117 11117 7111 0 -1 4194304 98 0") + tail
                                << qint64(2792167);
    // The name ends at the last closing parenthesis of the line, not at the first, which here
    // follows the "a".
    QTest::newRow("name with spaces and parentheses")
        << QByteArray("42 (a) b (c) d) S 1 42 42 0 -1 4194560 98 0") + tail << qint64(2792167);
    // Counting from the first closing parenthesis would take R as field 3 and 1 as field 4, and so
    // give 19 as field 22 instead of 2792167.
    QTest::newRow("name that looks like fields")
        << QByteArray("42 (x) R 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20) S 1 42 42 0 -1 "
                      "4194560 98 0")
            + tail
        << qint64(2792167);
    // The number stands in its usual place, but without parentheses there is no end of a name to
    // count from, so no value is expected.
    QTest::newRow("no name") << QByteArray("42 cat R 1 42 42 0 -1 4194560 98 0") + tail << qint64(-1);
    // This line ends at field 13, well before field 22.
    QTest::newRow("cut short") << QByteArray("42 (cat) R 1 42 42 0 -1 4194560 98 0 0 0") << qint64(-1);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
}

void TestPortAccess::startTicksFromStat()
{
    QFETCH(QByteArray, stat);
    QFETCH(qint64, ticks);
    // The leading :: is needed: inside the class the plain name finds the test slot, which hides
    // the function under test.
    const std::optional<qint64> read = ::startTicksFromStat(stat);
    QCOMPARE(read.value_or(-1), ticks);
}

void TestPortAccess::lockMayBeOwnedBy_data()
{
    // A positive value means the lock is older than the process, a negative one that it is
    // younger.
    QTest::addColumn<qint64>("writtenBeforeStartMs"); // of the lock, before the process started
    QTest::addColumn<bool>("startKnown");
    QTest::addColumn<bool>("counts");
    QTest::newRow("written an hour before the process started") << qint64(3600000) << true << false;
    // Together with the 900 ms row this brackets the tolerance: 900 ms before the start must still
    // count, 5000 ms must not.
    QTest::newRow("written a few seconds before") << qint64(5000) << true << false;
    QTest::newRow("written in the second the process started") << qint64(900) << true << true;
    QTest::newRow("written just after it started") << qint64(-10) << true << true;
    QTest::newRow("written an hour after it started") << qint64(-3600000) << true << true;
    // Without a known start the age of the lock proves nothing against the owner, so the lock
    // counts.
    QTest::newRow("start unknown, written long ago") << qint64(3600000) << false << true;
}

void TestPortAccess::lockMayBeOwnedBy()
{
    QFETCH(qint64, writtenBeforeStartMs);
    QFETCH(bool, startKnown);
    QFETCH(bool, counts);
    // A fixed moment keeps the rows independent of the clock.
    const QDateTime started = QDateTime::fromMSecsSinceEpoch(1798156463000);
    // The sign is turned here: 900 gives a time 900 ms before the start, -10 one that is 10 ms
    // after it.
    const QDateTime written = started.addMSecs(-writtenBeforeStartMs);
    QCOMPARE(::lockMayBeOwnedBy(written, startKnown ? std::optional<QDateTime>(started) : std::nullopt),
             counts);
}

void TestPortAccess::startTimeOfProcesses()
{
#if !defined(Q_OS_LINUX)
    QSKIP("The start of a process is read from Linux's /proc");
#else
    const QDateTime before = QDateTime::currentDateTime();
    const std::optional<QDateTime> own = processStartTime(QCoreApplication::applicationPid());
    QVERIFY(own);
    // Only an upper bound is possible for this process, as the test does not know when it was
    // launched, just that it was before this point.
    QVERIFY2(*own <= before.addMSecs(StartSlackMs), qPrintable(own->toString(Qt::ISODateWithMs)));

    Sleeper child;
    QVERIFY(child.process.waitForStarted());
    const QDateTime after = QDateTime::currentDateTime();
    const std::optional<QDateTime> started = processStartTime(child.process.processId());
    QVERIFY(started);
    QVERIFY2(*started >= before.addMSecs(-StartSlackMs) && *started <= after.addMSecs(StartSlackMs),
             qPrintable(started->toString(Qt::ISODateWithMs)));
    // Equal times pass, because starts are counted in whole clock ticks.
    QVERIFY(*own <= *started);

    // Kept now because processId() gives 0 once the process has ended.
    const qint64 pid = child.process.processId();
    child.process.kill();
    // The wait also collects the dead child. Until then it would remain as a zombie with its entry
    // in /proc, and a start time could still be read.
    QVERIFY(child.process.waitForFinished());
    QVERIFY(!processStartTime(pid));
    QVERIFY(!processStartTime(0));
#endif
}

// The command name in /proc/PID/stat is the program's own, whatever it
// holds: here spaces and parentheses.
void TestPortAccess::startTimeOfOddlyNamedProcess()
{
#if !defined(Q_OS_LINUX)
    QSKIP("The start of a process is read from Linux's /proc");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Nine characters, so the name fits the 15 that Linux keeps of a command name.
    const QString program = dir.filePath(QStringLiteral("a) 1 2 (b"));
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    const QDateTime before = QDateTime::currentDateTime();
    // Declared after the directory and so destroyed before it: the program is dead when its file
    // is removed.
    Sleeper child(program);
    QVERIFY(child.process.waitForStarted());
    const QDateTime after = QDateTime::currentDateTime();
    QFile stat(QStringLiteral("/proc/%1/stat").arg(child.process.processId()));
    QVERIFY(stat.open(QIODevice::ReadOnly));
    // Makes sure that the odd name really shows up in the line, otherwise the check of the start
    // time would prove nothing about it.
    QVERIFY2(stat.readAll().contains("(a) 1 2 (b)"), "the name as it was given");
    const std::optional<QDateTime> started = processStartTime(child.process.processId());
    QVERIFY(started);
    QVERIFY2(*started >= before.addMSecs(-StartSlackMs) && *started <= after.addMSecs(StartSlackMs),
             qPrintable(started->toString(Qt::ISODateWithMs)));
#endif
}

void TestPortAccess::findPortLock_data()
{
    QTest::addColumn<QByteArray>("format");      // the lock's text, %1 for the PID, %2 for the host
    QTest::addColumn<QString>("owner");          // "child", "own" (this test's process) or "gone"
    QTest::addColumn<bool>("writtenLongBefore"); // an hour ago, before the owner started, or now
    QTest::addColumn<bool>("counts");
    const QByteArray uucp("%1\n");
    // The second line names the program, which fits the child. The rows with this format all use
    // the child's PID, alive or ended.
    const QByteArray qt("%1\nsleep\n%2\n");
    QTest::newRow("UUCP, written after the owner started") << uucp << "child" << false << true;
    QTest::newRow("Qt's, written after the owner started") << qt << "child" << false << true;
    QTest::newRow("UUCP, this process's, written now") << uucp << "own" << false << true;
    QTest::newRow("UUCP, written before the owner started") << uucp << "child" << true << false;
    QTest::newRow("Qt's, written before the owner started") << qt << "child" << true << false;
    // The PID is in use, but by a process younger than the lock, as happens when a number is given
    // out again.
    QTest::newRow("UUCP, this process's PID, written before it started")
        << uucp << "own" << true << false;
    QTest::newRow("UUCP, owner gone") << uucp << "gone" << false << false;
    QTest::newRow("Qt's, owner gone, written long ago") << qt << "gone" << true << false;
}

void TestPortAccess::findPortLock()
{
#if !defined(Q_OS_LINUX)
    QSKIP("The start of a process is read from Linux's /proc");
#else
    QFETCH(QByteArray, format);
    QFETCH(QString, owner);
    QFETCH(bool, writtenLongBefore);
    QFETCH(bool, counts);
    QTemporaryDir locks;
    QVERIFY(locks.isValid());
    Sleeper child;
    QVERIFY(child.process.waitForStarted());
    qint64 pid = child.process.processId();
    if (owner == QLatin1String("own")) {
        pid = QCoreApplication::applicationPid();
    } else if (owner == QLatin1String("gone")) {
        child.process.kill();
        // The PID has to be out of use before the search, so the end of the child is awaited.
        QVERIFY(child.process.waitForFinished());
    }
    // Both the child and this test's process started within the hour.
    const QDateTime written = QDateTime::currentDateTime().addSecs(writtenLongBefore ? -3600 : 0);
    QByteArray text = format;
    // The PID is padded to ten characters, so 1234 gets six spaces in front.
    text.replace("%1", QByteArray::number(pid).rightJustified(10, ' '));
    // Does nothing for the UUCP format, which has no second marker.
    text.replace("%2", QSysInfo::machineHostName().toUtf8());
    const QString path = locks.filePath(QStringLiteral("LCK..ttyUSB7"));
    QVERIFY(writeLock(path, text, written));

    const std::optional<PortLock> lock = ::findPortLock(QStringLiteral("/dev/ttyUSB7"), {locks.path()});
    QCOMPARE(bool(lock), counts);
    if (lock) {
        QCOMPARE(lock->pid, pid);
        QCOMPARE(lock->path, path);
    }
    // Looking leaves a lock alone, stale or not.
    QFile file(path);
    // Opening fails if the search has removed the file.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), text);
#endif
}

QTEST_GUILESS_MAIN(TestPortAccess)
#include "tst_portaccess.moc"
