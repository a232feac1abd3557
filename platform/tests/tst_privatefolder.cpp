// SPDX-License-Identifier: MIT
#include "privatefolder.h"

#include "otheruser.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// The folder of a run's own for the transfer file, and what killed runs
// leave behind.
class TestPrivateFolder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void madeInThePrivateRuntimeFolder();
    void elsewhereInTheTemporaryFolder_data();
    void elsewhereInTheTemporaryFolder();
    void foldersOfGoneRunsAreRemoved();
    void ownLeftoversAreRemovedWhereTheyCanOnlyBeOurs_data();
    void ownLeftoversAreRemovedWhereTheyCanOnlyBeOurs();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    static mode_t mode(const QString &path)
    {
        struct stat status
        {
        };
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
    }

    QTemporaryDir *m_dir = nullptr;
    QString m_runtime;
    QString m_temp;
};

namespace {

// The id of a process that has ended.
QString goneProcessId()
{
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    process.waitForFinished();
    return QString::fromLatin1(process.readAllStandardOutput().trimmed());
}

} // namespace

void TestPrivateFolder::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_runtime = path(QStringLiteral("run"));
    m_temp = path(QStringLiteral("tmp"));
    QVERIFY(QDir().mkdir(m_runtime));
    QVERIFY(QDir().mkdir(m_temp));
    QCOMPARE(::chmod(QFile::encodeName(m_runtime).constData(), 0700), 0);
}

void TestPrivateFolder::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
}

void TestPrivateFolder::madeInThePrivateRuntimeFolder()
{
    QString made;
    {
        const PrivateFolder folder(m_runtime, m_temp);
        made = folder.path();
        QVERIFY(made.startsWith(m_runtime + QStringLiteral("/tarvik/tarvik-%1-").arg(::getpid())));
        QVERIFY(made.endsWith(QLatin1Char('/')));
        QVERIFY(QFileInfo(made).isDir());
        QCOMPARE(mode(made), mode_t(0700));
        QCOMPARE(mode(m_runtime + QStringLiteral("/tarvik")), mode_t(0700));
        writeTestFile(made + QStringLiteral("temphp.$$$"), "text");
    }
    QVERIFY(!QFileInfo::exists(made));
    QVERIFY(QFileInfo(m_runtime + QStringLiteral("/tarvik")).isDir());
}

// Without a runtime folder only the user can reach, the folder is made in
// the temporary folder, still readable by the user alone.
void TestPrivateFolder::elsewhereInTheTemporaryFolder_data()
{
    QTest::addColumn<QString>("runtime");
    QTest::newRow("no runtime folder") << "unset";
    QTest::newRow("runtime folder others may enter") << "open";
    QTest::newRow("tarvik there is a link") << "link";
    QTest::newRow("tarvik there is a file") << "file";
}

void TestPrivateFolder::elsewhereInTheTemporaryFolder()
{
    QFETCH(QString, runtime);
    QString given = m_runtime;
    if (runtime == QLatin1String("unset"))
        given.clear();
    if (runtime == QLatin1String("open"))
        QCOMPARE(::chmod(QFile::encodeName(m_runtime).constData(), 0755), 0);
    if (runtime == QLatin1String("link"))
        QVERIFY(QFile::link(m_temp, m_runtime + QStringLiteral("/tarvik")));
    if (runtime == QLatin1String("file"))
        writeTestFile(m_runtime + QStringLiteral("/tarvik"), "");
    const PrivateFolder folder(given, m_temp);
    QVERIFY(folder.path().startsWith(m_temp + QStringLiteral("/tarvik-%1-").arg(::getpid())));
    QCOMPARE(mode(folder.path()), mode_t(0700));
}

// A run killed during a send leaves its folder with the transfer file; the
// next run removes it. What may still be in use, or is not ours, stays.
void TestPrivateFolder::foldersOfGoneRunsAreRemoved()
{
    const QString base = m_runtime + QStringLiteral("/tarvik/");
    QVERIFY(QDir().mkdir(base));
    QCOMPARE(::chmod(QFile::encodeName(base).constData(), 0700), 0);
    const QString gone = base + QStringLiteral("tarvik-%1-AbC123").arg(goneProcessId());
    const QString running = base + QStringLiteral("tarvik-%1-AbC123").arg(::getppid());
    const QString foreign = base + QStringLiteral("notes");
    for (const QString &folder : {gone, running, foreign}) {
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        writeTestFile(folder + QStringLiteral("/temphp.$$$"), "text");
    }
    const QString linked = base + QStringLiteral("tarvik-%1-XyZ789").arg(goneProcessId());
    QVERIFY(QFile::link(foreign, linked));
    {
        const PrivateFolder folder(m_runtime, m_temp);
        QVERIFY(!QFileInfo::exists(gone));
        QVERIFY(QFileInfo::exists(running + QStringLiteral("/temphp.$$$")));
        QVERIFY(QFileInfo::exists(foreign + QStringLiteral("/temphp.$$$")));
        QVERIFY(QFileInfo(linked).isSymLink());
    }
    if (!OtherUser::available())
        return;
    // Another user's folder of the name, in the shared temporary folder.
    const QString shared = path(QStringLiteral("shared"));
    QVERIFY(OtherUser::makeSharedFolder(shared, true));
    const QString theirs = shared + QStringLiteral("/tarvik-%1-AbC123").arg(goneProcessId());
    QVERIFY(OtherUser::run(QStringLiteral("/bin/mkdir"),
                           {QStringLiteral("-m"), QStringLiteral("700"), theirs}));
    const PrivateFolder folder(QString(), shared);
    QVERIFY(QFileInfo(theirs).isDir());
}

void TestPrivateFolder::ownLeftoversAreRemovedWhereTheyCanOnlyBeOurs_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("removed");
    QTest::newRow("own file, own folder") << "own" << true;
    QTest::newRow("link") << "link" << false;
    QTest::newRow("own file, shared folder") << "shared" << false;
    QTest::newRow("directory") << "directory" << false;
    QTest::newRow("another user's file") << "nobody" << false;
}

void TestPrivateFolder::ownLeftoversAreRemovedWhereTheyCanOnlyBeOurs()
{
    QFETCH(QString, what);
    QFETCH(bool, removed);
    if (what == QLatin1String("nobody") && !OtherUser::available())
        QSKIP("a second user needs root and setpriv");
    QString file = path(QStringLiteral("temphp.$$$"));
    const QString target = path(QStringLiteral("important"));
    writeTestFile(target, "important");
    if (what == QLatin1String("own") || what == QLatin1String("nobody"))
        writeTestFile(file, "text");
    if (what == QLatin1String("nobody"))
        QCOMPARE(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    if (what == QLatin1String("link"))
        QVERIFY(QFile::link(target, file));
    if (what == QLatin1String("directory"))
        QVERIFY(QDir().mkdir(file));
    if (what == QLatin1String("shared")) {
        QVERIFY(OtherUser::makeSharedFolder(path(QStringLiteral("shared")), false));
        file = path(QStringLiteral("shared/temphp.$$$"));
        writeTestFile(file, "text");
    }
    QCOMPARE(removeOwnLeftover(file), removed);
    QCOMPARE(QFileInfo::exists(file) || QFileInfo(file).isSymLink(), !removed);
    QCOMPARE(readTestFile(target), QByteArray("important"));
}

QTEST_GUILESS_MAIN(TestPrivateFolder)
#include "tst_privatefolder.moc"
