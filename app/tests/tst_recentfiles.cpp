// SPDX-License-Identifier: MIT
#include "profile.h"
#include "recentfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The recent files and the editor view in the settings file.
class TestRecentFiles : public QObject
{
    Q_OBJECT

private slots:
    void newestFirstAtMostEight()
    {
        // Nothing is created at these paths, so the expectations hold only if the list keeps names
        // of files that do not exist on disk.
        QTemporaryDir dir;
        RecentFiles recent;
        for (int i = 1; i <= 10; ++i)
            recent.add(dir.filePath(QStringLiteral("f%1.hp").arg(i)));
        // After ten adds the list runs f10 down to f3. Adding f5 again has to move it to the
        // front: f5, f10, f9, f8, f7, f6, f4, f3. Were it inserted as a second entry, f3 would
        // drop off the end and f5 would count twice.
        recent.add(dir.filePath(QStringLiteral("f5.hp")));
        QCOMPARE(recent.files().size(), RecentFiles::MaxFiles);
        QCOMPARE(recent.files().at(0), dir.filePath(QStringLiteral("f5.hp")));
        QCOMPARE(recent.files().at(1), dir.filePath(QStringLiteral("f10.hp")));
        QCOMPARE(recent.files().constLast(), dir.filePath(QStringLiteral("f3.hp")));
        QCOMPARE(recent.files().count(dir.filePath(QStringLiteral("f5.hp"))), 1);
        recent.remove(dir.filePath(QStringLiteral("f10.hp")));
        QCOMPARE(recent.files().size(), RecentFiles::MaxFiles - 1);
    }

    void roundTripThroughTheProfile()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("TARVIK.INI"));
        RecentFiles recent;
        recent.add(dir.filePath(QStringLiteral("a.hp")));
        recent.add(dir.filePath(QStringLiteral("b.hp")));
        {
            // The block ends this object's life before the ini is opened again, so the checks
            // below use a fresh ProfileFile.
            ProfileFile profile(ini);
            QVERIFY(recent.write(profile).isOk());
            ViewSettings view;
            view.wordWrap = false;
            view.fontPixels = 20;
            view.colouring = true;
            QVERIFY(writeViewSettings(profile, view).isOk());
        }
        const ProfileFile profile(ini);
        QCOMPARE(profile.readString(QStringLiteral("Recent"), QStringLiteral("File1"), QString()),
                 dir.filePath(QStringLiteral("b.hp")));
        // The fallback "-" tells an empty entry from a missing one: with two files stored, File8
        // must still be present, with an empty value.
        QCOMPARE(profile.readString(QStringLiteral("Recent"), QStringLiteral("File8"),
                                    QStringLiteral("-")),
                 QString());
        RecentFiles read;
        read.read(profile);
        QCOMPARE(read.files(), recent.files());
        const ViewSettings view = readViewSettings(profile);
        QVERIFY(!view.wordWrap);
        QCOMPARE(view.fontPixels, 20);
        QVERIFY(view.colouring);
    }

    void badValuesGiveDefaults()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("TARVIK.INI"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The size 400 is rejected for the default, not clamped. The empty File1 is skipped, and
        // the repeated path gives one entry.
        file.write("[View]\nFontSize=400\n[Recent]\nFile1=\nFile2=/x/a.hp\nFile3=/x/a.hp\n");
        // Closing flushes the buffered text, which must be on disk before the profile reads it.
        file.close();
        const ProfileFile profile(ini);
        QCOMPARE(readViewSettings(profile).fontPixels, ViewSettings::DefaultFontPixels);
        // The ini has no word wrap entry, so this checks the default for an absent key.
        QVERIFY(readViewSettings(profile).wordWrap);
        RecentFiles recent;
        recent.read(profile);
        QCOMPARE(recent.files(), QStringList({"/x/a.hp"}));
    }
};

QTEST_GUILESS_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
