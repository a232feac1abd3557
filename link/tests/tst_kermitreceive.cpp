// SPDX-License-Identifier: MIT
#include "calctextedit.h"
#include "childfrm.h"
#include "documentcommands.h"
#include "kermitpeer.h"
#include "kermitreceive.h"
#include "receivecommand.h"
#include "scripteddialogs.h"
#include "serialline.h"
#include "shortcutexpansion.h"
#include "shortcuttable.h"
#include "statustext.h"
#include "transferimage.h"

#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// The Kermit receive dialog and the command behind it, with C-Kermit
// sending through the relay as the calculator's SEND would.
class TestKermitReceive : public QObject
{
    Q_OBJECT

private slots:
    void severalFilesAreAllHandled();
    void calculatorsErrorPacketIsShown();
    void escapeClosesWhileListening();
};

namespace {

struct ReceiveRig
{
    explicit ReceiveRig(const QString &device) { settings.devices[0] = device; }

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    SerialLineSettings settings;
    SerialLine port{[this] { return settings; }};
    TKermitReceiveFromHP dialog{port, dialogs};
    QMdiArea area;
    QString statusLine;
    ShortCutTable table;
    ShortCutExpansion expansion{table};
    std::unique_ptr<DocumentCommands> documents = [this] {
        DocumentFrame frame;
        frame.mdiArea = &area;
        frame.dialogs = &dialogs;
        frame.expansion = [this]() -> ShortCutExpansion & { return expansion; };
        frame.defaultDirectory = [this] { return dir.path(); };
        frame.statusText = [this] { return statusLine; };
        frame.setStatusText = [this](const QString &text) { statusLine = text; };
        return std::make_unique<DocumentCommands>(std::move(frame));
    }();

    // Runs the command and presses Close once the transfer has ended.
    void runCommand(int timeoutMs = 60000)
    {
        QTimer closer;
        int waited = 0;
        QObject::connect(&closer, &QTimer::timeout, &dialog, [&] {
            waited += 20;
            if (waited >= timeoutMs)
                dialog.AbortButton->click();
            if (dialog.session().finished() && dialog.isVisible())
                dialog.CloseButton->click();
        });
        closer.start(20);
        KermitReceiveFromHP48(dialog, *documents, dialogs, dir.path());
    }
};

} // namespace

// A string opens in a window, an ASCII-form text opens translated, and an
// object of another type is offered for saving under its calculator name
// (made safe) with ".hp"; all three came in one session.
void TestKermitReceive::severalFilesAreAllHandled()
{
    QTemporaryDir peerDir;
    QVERIFY(peerDir.isValid());
    const QByteArray string = BuildTransferImage("Hello\r\nHP").bytes;
    const QByteArray ascii = QByteArrayLiteral("%%HP: T(3)A(R)F(.);\r\n\\<< 1 2 + \\>>");
    // A real number's transfer image: not a string.
    const QByteArray real("HPHP48-E\x33\x29\x00\x00\x00\x00\x00\x00\x10\x00", 18);
    QVERIFY(writeFile(peerDir.filePath(QStringLiteral("Str")), string));
    QVERIFY(writeFile(peerDir.filePath(QStringLiteral("Prog")), ascii));
    QVERIFY(writeFile(peerDir.filePath(QStringLiteral("my real")), real));

    KermitRelay relay;
    ReceiveRig rig(relay.ours.slavePath());
    const QString saved = rig.dir.filePath(QStringLiteral("saved.hp"));
    rig.dialogs.boxAnswers << BoxAnswer::Yes;
    rig.dialogs.fileAnswers << saved;
    KermitPeer kermit(peerDir.path());
    QTimer::singleShot(300, &rig.dialog, [&] {
        QVERIFY(kermit.startCKermit(relay.theirs.slavePath(),
                                    QStringLiteral("set block-check 3,set file type binary,"
                                                   "msend Str Prog {my real}")));
    });
    rig.runCommand();
    QCOMPARE(kermit.finish(), 0);
    QVERIFY2(rig.dialog.StatusLabel->text().startsWith(QStringLiteral("Success - ")),
             qPrintable(rig.dialog.StatusLabel->text()));

    const QList<TChildEditForm *> editors = rig.documents->editors();
    QCOMPARE(editors.size(), 2);
    QCOMPARE(editors.at(0)->Memo1->calculatorBytes(), QByteArray("Hello\r\nHP"));
    QCOMPARE(editors.at(1)->Memo1->calculatorBytes(), QByteArray("\xab 1 2 + \xbb"));
    QCOMPARE(rig.dialogs.boxes.size(), 1);
    QVERIFY2(rig.dialogs.boxes.at(0).text.startsWith(QStringLiteral(
                 "The calculator names it my real; it is offered as my_real.hp: that name is not "
                 "safe for a file.")),
             qPrintable(rig.dialogs.boxes.at(0).text));
    QCOMPARE(rig.dialogs.fileDialogs.size(), 1);
    QCOMPARE(rig.dialogs.fileDialogs.at(0).fileName, QStringLiteral("my_real.hp"));
    QCOMPARE(readFile(saved), real);
}

// The calculator gives up with an error packet: its text is the status,
// and nothing is handled.
void TestKermitReceive::calculatorsErrorPacketIsShown()
{
    PtyPair pty;
    ReceiveRig rig(pty.slavePath());
    QTimer::singleShot(300, &pty, [&] {
        pty.write(encodePacket(KermitPacket{'E', 0, "Bad Argument Type"}, 1));
    });
    rig.runCommand(20000);
    QCOMPARE(rig.dialog.StatusLabel->text(), QStringLiteral("The calculator says: Bad Argument Type"));
    QVERIFY(rig.documents->editors().isEmpty());
    QVERIFY(rig.dialogs.boxes.isEmpty());
}

// Before the calculator's first packet nothing can be lost: Esc closes the
// dialog, and nothing is handled.
void TestKermitReceive::escapeClosesWhileListening()
{
    PtyPair pty;
    ReceiveRig rig(pty.slavePath());
    QTimer::singleShot(0, &rig.dialog, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(&rig.dialog));
        QVERIFY(QTest::qWaitFor([&] { return !pty.takeReceived().isEmpty(); }, 10000));
        QCOMPARE(rig.dialog.StatusLabel->text(), QStringLiteral("Waiting for sender..."));
        QVERIFY(rig.dialog.CloseButton->isEnabled());
        QTest::keyClick(&rig.dialog, Qt::Key_Escape);
    });
    KermitReceiveFromHP48(rig.dialog, *rig.documents, rig.dialogs, rig.dir.path());
    QVERIFY(!rig.dialog.isVisible());
    QVERIFY(rig.documents->editors().isEmpty());
    QVERIFY(rig.dialogs.boxes.isEmpty());
}

QTEST_MAIN(TestKermitReceive)
#include "tst_kermitreceive.moc"
