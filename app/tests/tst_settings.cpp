// SPDX-License-Identifier: MIT
#include "profile.h"
#include "settings.h"
#include "testfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks how settings are read from and written to an INI file, using real files in a temporary
// folder. The reading tests write a short text, load it through a fresh ProfileFile and compare
// fields, which fixes the result for missing, malformed and out-of-range values. Where settings
// are written with success, the file is also compared byte for byte, so the order of the keys is
// part of what is tested. One folder serves the whole run and files outlive the test that made
// them, so a test that needs an absent file picks an unused name or removes the file first.
class TestSettings : public QObject
{
    Q_OBJECT

private:
    // Kept out of the slots section because Qt Test runs private slots as tests. Each call gives
    // the same path, so a result must be read before the next call writes there.
    QString iniWith(const QByteArray &content)
    {
        const QString path = m_dir.filePath(QStringLiteral("TARVIK.INI"));
        writeTestFile(path, content);
        return path;
    }
    QTemporaryDir m_dir;

private slots:
    void defaultsWithoutAFile()
    {
        const StoredSettings settings = readSettings(
            ProfileFile(m_dir.filePath(QStringLiteral("none.ini"))));
        // QCOMPARE wants both sides in one type, hence the casts to quint8.
        QCOMPARE(settings.ComPort, quint8(0));
        QCOMPARE(settings.BaudRate, quint8(3));
        QVERIFY(settings.CharsOnTop);
        QVERIFY(settings.ShowSetStart);
        QVERIFY(settings.DefaultDir.isEmpty());
        QCOMPARE(settings.positions.main, QRect(215, 150, 435, 324));
        QCOMPARE(settings.positions.chars, QPoint(290, 153));
        QCOMPARE(settings.positions.shortCuts, QPoint(290, 153));
        QCOMPARE(settings.positions.settings, QPoint(290, 153));
    }

    void readsValues_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("comPort");
        QTest::addColumn<int>("baudRate");
        QTest::addColumn<bool>("charsOnTop");
        QTest::newRow("hex port, 7 is true") << QByteArray("ComPort=0x2\nCharsOnTop=7") << 2 << 3 << true;
        // Text that is not a number counts like a missing key: yes gives true only because the
        // default is true. The row after it shows that a plain 0 does turn the option off.
        QTest::newRow("yes gives the default")
            << QByteArray("CharsOnTop=yes\nBaudRate=1") << 0 << 1 << true;
        QTest::newRow("off") << QByteArray("CharsOnTop=0") << 0 << 3 << false;
        QTest::newRow("out of range gives defaults")
            << QByteArray("ComPort=9\nBaudRate=-1") << 0 << 3 << true;
        // The value is cut to its low byte before the range is checked: 258 is 256 + 2 and gives
        // port 2, and 0x100 gives 0. In the row above, 9 survives the cut unchanged and is then
        // refused.
        QTest::newRow("low 8 bits") << QByteArray("ComPort=258\nBaudRate=0x100") << 2 << 0 << true;
    }
    void readsValues()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, comPort);
        QFETCH(int, baudRate);
        QFETCH(bool, charsOnTop);
        const StoredSettings read = readSettings(ProfileFile(iniWith("[Settings]\n" + settings + "\n")));
        QCOMPARE(int(read.ComPort), comPort);
        QCOMPARE(int(read.BaudRate), baudRate);
        QCOMPARE(read.CharsOnTop, charsOnTop);
    }

    void protocolAndBlockCheck_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("blockCheck");
        QTest::newRow("missing: XModem, check 3") << QByteArray() << 0 << 3;
        QTest::newRow("Kermit, check 1") << QByteArray("Protocol=1\nBlockCheck=1") << 1 << 1;
        QTest::newRow("check 2") << QByteArray("Protocol=0\nBlockCheck=2") << 0 << 2;
        QTest::newRow("out of range gives defaults") << QByteArray("Protocol=2\nBlockCheck=4") << 0 << 3;
        // 0 is refused for BlockCheck and gives 3, although 0 is a valid Protocol. The Protocol
        // result of 0 here is the default that replaces -1.
        QTest::newRow("check 0") << QByteArray("Protocol=-1\nBlockCheck=0") << 0 << 3;
    }
    void protocolAndBlockCheck()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, protocol);
        QFETCH(int, blockCheck);
        const StoredSettings read = readSettings(ProfileFile(iniWith("[Settings]\n" + settings + "\n")));
        QCOMPARE(int(read.Protocol), protocol);
        QCOMPARE(int(read.BlockCheck), blockCheck);
    }

    void roundTrip()
    {
        const QString path = m_dir.filePath(QStringLiteral("round.ini"));
        QFile::remove(path);
        ProfileFile profile(path);
        WindowPositions positions;
        // Values that differ from the defaults, so that a key lost on the way cannot pass
        // unnoticed; the negative ones check that the sign survives.
        positions.main = QRect(-20, 5, 800, 600);
        positions.chars = QPoint(1, 2);
        positions.shortCuts = QPoint(3, -4);
        positions.settings = QPoint(5000, 6);
        QVERIFY(writeClosingSettings(profile, positions, QStringLiteral("/home/hp/progs")).isOk());
        // Written second through the same ProfileFile, so it must add to the [Settings] section
        // that already holds DefaultDir and leave [WindowPos] as it is.
        QVERIFY(writeDialogSettings(profile, 2, 1, false, false).isOk());

        const StoredSettings read = readSettings(ProfileFile(path));
        QCOMPARE(read.positions.main, positions.main);
        QCOMPARE(read.positions.chars, positions.chars);
        QCOMPARE(read.positions.shortCuts, positions.shortCuts);
        QCOMPARE(read.positions.settings, positions.settings);
        QCOMPARE(read.DefaultDir, QStringLiteral("/home/hp/progs"));
        QCOMPARE(read.ComPort, quint8(2));
        QCOMPARE(read.BaudRate, quint8(1));
        QVERIFY(!read.CharsOnTop);
        QVERIFY(!read.ShowSetStart);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // No AsciiFormAsText line is expected, as the call above leaves that argument at its
        // default. The sections are parted by one empty line, and the line ends are bare line
        // feeds.
        QCOMPARE(file.readAll(),
                 QByteArray(
                     "[WindowPos]\nMainLeft=-20\nMainTop=5\nMainWidth=800\nMainHeight=600\n"
                     "CharsLeft=1\nCharsTop=2\nShortLeft=3\nShortTop=-4\nSetLeft=5000\nSetTop=6\n\n"
                     "[Settings]\nDefaultDir=/home/hp/progs\nComPort=2\nBaudRate=1\n"
                     "CharsOnTop=0\nShowSetStart=0\n"));
    }

    // On by default; the key appears once the user turns it off and then
    // follows the check box.
    void asciiFormPreference()
    {
        QVERIFY(readSettings(ProfileFile(m_dir.filePath(QStringLiteral("none.ini")))).AsciiFormAsText);
        QVERIFY(!readSettings(ProfileFile(iniWith("[Settings]\nAsciiFormAsText=0\n"))).AsciiFormAsText);
        QVERIFY(readSettings(ProfileFile(iniWith("[Settings]\nAsciiFormAsText=1\n"))).AsciiFormAsText);

        const QString path = m_dir.filePath(QStringLiteral("ascii.ini"));
        QFile::remove(path);
        ProfileFile profile(path);
        // With the preference on and no key in the file, nothing is written for it: the file ends
        // at ShowSetStart.
        QVERIFY(writeDialogSettings(profile, 0, 3, true, true, true).isOk());
        QCOMPARE(readTestFile(path),
                 QByteArray("[Settings]\nComPort=0\nBaudRate=3\nCharsOnTop=1\nShowSetStart=1\n"));
        QVERIFY(writeDialogSettings(profile, 0, 3, true, true, false).isOk());
        QCOMPARE(readTestFile(path),
                 QByteArray("[Settings]\nComPort=0\nBaudRate=3\nCharsOnTop=1\n"
                            "ShowSetStart=1\nAsciiFormAsText=0\n"));
        QVERIFY(!readSettings(ProfileFile(path)).AsciiFormAsText);
        QVERIFY(writeDialogSettings(profile, 0, 3, true, true, true).isOk());
        QVERIFY(readSettings(ProfileFile(path)).AsciiFormAsText);
        // Reading true is not enough here, since a removed key would give that too. The fallback
        // of -1 tells a stored 1 from a missing key.
        QCOMPARE(profile.readInteger(QStringLiteral("Settings"), QStringLiteral("AsciiFormAsText"), -1),
                 1);
    }

    void stopsAtTheFirstRefusedWrite()
    {
        // Nothing creates the folder gone, so the file cannot be written; the message has to carry
        // the full path.
        const QString path = m_dir.filePath(QStringLiteral("gone/TARVIK.INI"));
        ProfileFile profile(path);
        const Status status = writeDialogSettings(profile, 1, 1, true, true);
        QCOMPARE(status.errorText(), QStringLiteral("Unable to write to %1").arg(path));
    }
};

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
