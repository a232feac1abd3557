// SPDX-License-Identifier: MIT
#include "programfolders.h"

#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestProgramFolders : public QObject
{
    Q_OBJECT

private slots:
    void dataFolder_data();
    void dataFolder();
    void unwritableFolderForAnotherUser();
    void earlierFilesCarryOver();
    void sharedFolders();
    void sharedFileIsSearchedInOrder();
};

void TestProgramFolders::dataFolder_data()
{
    QTest::addColumn<QString>("executable"); // relative to the scratch folder
    QTest::addColumn<bool>("withHelp");      // TARVIK.HLP beside the executable
    QTest::addColumn<bool>("beside");

    QTest::newRow("portable copy") << QStringLiteral("bin") << true << true;
    QTest::newRow("portable copy, with separator") << QStringLiteral("bin/") << true << true;
    // An installed program in a prefix of the user's own (~/.local/bin):
    // writable, but its help lies in share/tarvik.
    QTest::newRow("installed into a writable prefix") << QStringLiteral("bin") << false << false;
    QTest::newRow("missing folder") << QStringLiteral("gone") << false << false;
    QTest::newRow("a file, not a folder") << QStringLiteral("file") << false << false;
}

void TestProgramFolders::dataFolder()
{
    QFETCH(QString, executable);
    QFETCH(bool, withHelp);
    QFETCH(bool, beside);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("bin")));
    writeTestFile(dir.filePath(QStringLiteral("file")), "x");
    if (withHelp)
        writeTestFile(dir.filePath(QStringLiteral("bin/TARVIK.HLP")), "<h1>Contents</h1>");
    const QString user = dir.filePath(QStringLiteral("home/.config/tarvik"));

    const QString folder = programDataFolder(dir.filePath(executable), user);
    if (beside) {
        QCOMPARE(folder, dir.filePath(QStringLiteral("bin/")));
        QVERIFY(!QFileInfo::exists(user));
    } else {
        // The user's folder, made on first use; nothing beside the program.
        QCOMPARE(folder, user + QLatin1Char('/'));
        QVERIFY(QFileInfo(user).isDir());
    }
    QCOMPARE(QDir(dir.filePath(QStringLiteral("bin"))).entryList(QDir::Files).size(), withHelp ? 1 : 0);
}

void TestProgramFolders::unwritableFolderForAnotherUser()
{
    // Root writes any folder, so only another user can see this one.
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("bin")));
    writeTestFile(bin + QStringLiteral("/TARVIK.HLP"), "<h1>Contents</h1>");
    QVERIFY(
        QFile::setPermissions(bin,
                              QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    const bool writable = QFileInfo(bin).isWritable();
    const QString user = dir.filePath(QStringLiteral("user"));
    const QString folder = programDataFolder(bin, user);
    QVERIFY(QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (writable)
        QSKIP("this user writes folders it has made read-only (root); the installed-program test "
              "covers it");
    QCOMPARE(folder, user + QLatin1Char('/'));
}

void TestProgramFolders::earlierFilesCarryOver()
{
    // An installed program kept its files in ~/.local/share/tarvik before:
    // the settings folder, when it is made, starts with copies of them.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("bin")));
    const QString earlier = dir.filePath(QStringLiteral("home/.local/share/tarvik/"));
    QVERIFY(QDir().mkpath(earlier));
    writeTestFile(earlier + QStringLiteral("TARVIK.INI"), "[Setup]\r\nBaudRate=2\r\n");
    writeTestFile(earlier + QStringLiteral("TARVIK.SC"), QByteArray(1512, '\0'));
    writeTestFile(earlier + QStringLiteral("temphp.$$$"), "HPHP48-");
    const QString user = dir.filePath(QStringLiteral("home/.config/tarvik"));

    const QString folder = programDataFolder(dir.filePath(QStringLiteral("bin")), user, earlier);
    QCOMPARE(folder, user + QLatin1Char('/'));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"TARVIK.INI", "TARVIK.SC"}));
    QCOMPARE(readTestFile(folder + QStringLiteral("TARVIK.INI")),
             QByteArray("[Setup]\r\nBaudRate=2\r\n"));
    QCOMPARE(readTestFile(folder + QStringLiteral("TARVIK.SC")), QByteArray(1512, '\0'));
    QVERIFY(QFileInfo::exists(earlier + QStringLiteral("TARVIK.INI")));

    // Once the folder is there, what the user did to it stays: a removed
    // shortcut file does not come back.
    QVERIFY(QFile::remove(folder + QStringLiteral("TARVIK.SC")));
    QCOMPARE(programDataFolder(dir.filePath(QStringLiteral("bin")), user, earlier), folder);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"TARVIK.INI"}));
}

void TestProgramFolders::sharedFolders()
{
    QCOMPARE(sharedFileFolders(QStringLiteral("/opt/tarvik/bin")),
             QStringList(
                 {QStringLiteral("/opt/tarvik/bin/"), QStringLiteral("/opt/tarvik/share/tarvik/")}));
    QCOMPARE(sharedFileFolders(QStringLiteral("/usr/bin/")),
             QStringList({QStringLiteral("/usr/bin/"), QStringLiteral("/usr/share/tarvik/")}));
}

void TestProgramFolders::sharedFileIsSearchedInOrder()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("bin/"));
    const QString second = dir.filePath(QStringLiteral("share/tarvik/"));
    QVERIFY(QDir().mkpath(first) && QDir().mkpath(second));
    const QStringList folders{first, second};
    const QString name = QStringLiteral("TARVIK.HLP");

    QCOMPARE(findSharedFile(folders, name), first + name);
    writeTestFile(second + name, "installed");
    QCOMPARE(findSharedFile(folders, name), second + name);
    writeTestFile(first + name, "beside");
    QCOMPARE(findSharedFile(folders, name), first + name);
}

QTEST_GUILESS_MAIN(TestProgramFolders)
#include "tst_programfolders.moc"
