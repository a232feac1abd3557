// SPDX-License-Identifier: MIT
#include "calcclient.h"

#include "calcserverrig.h"
#include "serialline.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(CalcDirectory)
Q_DECLARE_METATYPE(KermitFile)

namespace {

constexpr int WaitMs = 60000;

// A binary string object as the calculator sends it: header, prolog 02A2C,
// the length field (5 nibbles: 5 + 2 per character) and the characters.
QByteArray binaryString(const QByteArray &text)
{
    const quint32 length = 5 + 2 * quint32(text.size());
    const quint64 nibbles = 0x02A2Cull | (quint64(length) << 20);
    QByteArray bytes("HPHP48-R");
    for (int i = 0; i < 5; ++i)
        bytes += char((nibbles >> (8 * i)) & 0xff);
    return bytes + text;
}

} // namespace

class TestCalcClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void listsTheDirectory();
    void getsEachKindOfVariable();
    void sendArrivesByteForByte();
    void entersSubDirectoryAndGoesUp();
    void hostCommandRepliesWithTheStack();
    void finishEndsTheServer();
    void missingVariableIsTheCalculatorsError();
    void idleNaksDoNotSpoilCommands();
    void calculatorGetsItsPauseBetweenTransactions();
    void silentLineTimesOut();
    void portThatDoesNotOpenIsSaid();

private:
    struct Client
    {
        explicit Client(const QString &device)
            : line([device] {
                  SerialLineSettings settings;
                  settings.devices[0] = device;
                  return settings;
              }),
              client(line)
        {
        }
        bool waitIdle()
        {
            return QTest::qWaitFor([this] { return !client.busy(); }, WaitMs);
        }
        SerialLine line;
        CalcClient client;
    };
};

void TestCalcClient::initTestCase()
{
    qRegisterMetaType<CalcDirectory>();
    qRegisterMetaType<KermitFile>();
}

void TestCalcClient::listsTheDirectory()
{
    CalcServerRig rig;
    rig.addVariable(QStringLiteral("NOTES"), "\"text\"");
    rig.addVariable(QStringLiteral("%8D%85X"), "HPHP48-R\x2c\x2a\x50\x00\x00");
    QDir(rig.home()).mkdir(QStringLiteral("WORK"));
    QVERIFY(rig.start());
    Client c(rig.nearPath());
    QSignalSpy listed(&c.client, &CalcClient::listed);
    QSignalSpy failed(&c.client, &CalcClient::failed);
    c.client.refresh();
    QVERIFY(c.waitIdle());
    QCOMPARE(failed.size(), 0);
    QCOMPARE(listed.size(), 1);
    const auto directory = listed.first().first().value<CalcDirectory>();
    QCOMPARE(directoryPathText(directory), QByteArray("{ HOME }"));
    QCOMPARE(directory.freeMemory, QByteArray("31412.5"));
    QCOMPARE(directory.lines.size(), 3);
    QCOMPARE(directory.lines.at(0).name, QByteArray("NOTES"));
    QCOMPARE(directory.lines.at(0).type, QByteArray("String"));
    QCOMPARE(directory.lines.at(1).name, QByteArray("WORK"));
    QVERIFY(directory.lines.at(1).isDirectory());
    QCOMPARE(directory.lines.at(2).name, QByteArray("\x8d\x85X"));
    QCOMPARE(rig.log(), QStringList{QStringLiteral("G D")});
}

void TestCalcClient::getsEachKindOfVariable()
{
    CalcServerRig rig;
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte += char(i);
    const QByteArray string = binaryString("line 1\nline 2 \x8d");
    const QByteArray ascii("%%HP: T(3)A(R)F(.);\r\n\xab 1 2 + \xbb\r\n");
    const QByteArray binary = "HPHP48-R" + everyByte + everyByte;
    rig.addVariable(QStringLiteral("S"), string);
    rig.addVariable(QStringLiteral("PRG"), ascii);
    rig.addVariable(QStringLiteral("BIN"), binary);
    QVERIFY(rig.start());
    Client c(rig.nearPath());
    QSignalSpy received(&c.client, &CalcClient::received);
    QSignalSpy failed(&c.client, &CalcClient::failed);
    c.client.get("S");
    c.client.get("PRG");
    c.client.get("BIN");
    QVERIFY(c.waitIdle());
    QCOMPARE(failed.size(), 0);
    QCOMPARE(received.size(), 3);
    const QByteArray expected[] = {string, ascii, binary};
    const QByteArray names[] = {"S", "PRG", "BIN"};
    for (int i = 0; i < 3; ++i) {
        const auto file = received.at(i).first().value<KermitFile>();
        QCOMPARE(file.name, names[i]);
        QCOMPARE(file.data, expected[i]);
    }
}

void TestCalcClient::sendArrivesByteForByte()
{
    CalcServerRig rig;
    QVERIFY(rig.start());
    QByteArray everyByte;
    for (int i = 255; i >= 0; --i)
        everyByte += char(i);
    Client c(rig.nearPath());
    QSignalSpy listed(&c.client, &CalcClient::listed);
    c.client.send(
        {KermitFile{"Ab\x8d", "%%HP: T(3)A(R)F(.);\r\n\"x\"\r\n"}, KermitFile{"RAW", everyByte}});
    QVERIFY(c.waitIdle());
    QCOMPARE(rig.variable(QStringLiteral("Ab%8D")), QByteArray("%%HP: T(3)A(R)F(.);\r\n\"x\"\r\n"));
    QCOMPARE(rig.variable(QStringLiteral("RAW")), everyByte);
    // The list follows the send.
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().first().value<CalcDirectory>().lines.size(), 2);
}

void TestCalcClient::entersSubDirectoryAndGoesUp()
{
    CalcServerRig rig;
    rig.addVariable(QStringLiteral("WORK/INNER"), "\"in\"");
    QVERIFY(rig.start());
    Client c(rig.nearPath());
    QSignalSpy listed(&c.client, &CalcClient::listed);
    QSignalSpy replied(&c.client, &CalcClient::replied);
    c.client.enter("WORK");
    QVERIFY(c.waitIdle());
    QCOMPARE(listed.size(), 1);
    auto directory = listed.takeFirst().first().value<CalcDirectory>();
    QCOMPARE(directoryPathText(directory), QByteArray("{ HOME WORK }"));
    QCOMPARE(directory.lines.value(0).name, QByteArray("INNER"));
    c.client.up();
    QVERIFY(c.waitIdle());
    QCOMPARE(listed.size(), 1);
    directory = listed.takeFirst().first().value<CalcDirectory>();
    QCOMPARE(directoryPathText(directory), QByteArray("{ HOME }"));
    // Changing directories is no command of the user's: no reply to show.
    QCOMPARE(replied.size(), 0);
    QCOMPARE(rig.log(),
             (QStringList{QStringLiteral("C WORK"), QStringLiteral("G D"), QStringLiteral("C UPDIR"),
                          QStringLiteral("G D")}));
}

void TestCalcClient::hostCommandRepliesWithTheStack()
{
    CalcServerRig rig;
    QVERIFY(rig.start());
    Client c(rig.nearPath());
    QSignalSpy replied(&c.client, &CalcClient::replied);
    c.client.host("1 2 +");
    QVERIFY(c.waitIdle());
    c.client.host("\"A\x8d\"");
    QVERIFY(c.waitIdle());
    QCOMPARE(replied.size(), 2);
    QCOMPARE(replied.at(0).first().toByteArray(), QByteArray("3\r\n"));
    QCOMPARE(replied.at(1).first().toByteArray(), QByteArray("3\r\n\"A\x8d\"\r\n"));
}

void TestCalcClient::finishEndsTheServer()
{
    CalcServerRig rig;
    QVERIFY(rig.start());
    Client c(rig.nearPath());
    QSignalSpy finished(&c.client, &CalcClient::serverFinished);
    QSignalSpy failed(&c.client, &CalcClient::failed);
    c.client.finish();
    QVERIFY(c.waitIdle());
    QCOMPARE(failed.size(), 0);
    QCOMPARE(finished.size(), 1);
    QVERIFY(rig.server().waitForFinished(10000));
    QCOMPARE(rig.server().exitCode(), 0);
    QCOMPARE(rig.log(), QStringList{QStringLiteral("G F")});
    QVERIFY(!c.line.isOpen());
}

void TestCalcClient::missingVariableIsTheCalculatorsError()
{
    CalcServerRig rig;
    QVERIFY(rig.start());
    Client c(rig.nearPath());
    QSignalSpy failed(&c.client, &CalcClient::failed);
    QSignalSpy listed(&c.client, &CalcClient::listed);
    c.client.get("NONE");
    c.client.refresh();
    QVERIFY(c.waitIdle());
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.first().first().toString().contains(QLatin1String("Undefined Name")),
             qPrintable(failed.first().first().toString()));
    // What waited behind the failed command is dropped, and the client
    // takes the next one.
    QCOMPARE(listed.size(), 0);
    c.client.refresh();
    QVERIFY(c.waitIdle());
    QCOMPARE(listed.size(), 1);
}

void TestCalcClient::idleNaksDoNotSpoilCommands()
{
    // A NAK every 50 ms: one crosses nearly every command on the line.
    CalcServerRig rig({QStringLiteral("--idle-nak"), QStringLiteral("0.05")});
    rig.addVariable(QStringLiteral("S"), "\"idle\"");
    QVERIFY(rig.start());
    Client c(rig.nearPath());
    QSignalSpy received(&c.client, &CalcClient::received);
    QSignalSpy failed(&c.client, &CalcClient::failed);
    for (int i = 0; i < 3; ++i)
        c.client.get("S");
    QVERIFY(c.waitIdle());
    QCOMPARE(failed.size(), 0);
    QCOMPARE(received.size(), 3);
    for (const QList<QVariant> &arguments : std::as_const(received))
        QCOMPARE(arguments.first().value<KermitFile>().data, QByteArray("\"idle\""));
}

void TestCalcClient::calculatorGetsItsPauseBetweenTransactions()
{
    // The calculator loses what comes within a second of a transaction's
    // end: commands one after the other must wait that long between them.
    CalcServerRig rig({QStringLiteral("--pause"), QStringLiteral("0.8")});
    QDir(rig.home()).mkdir(QStringLiteral("WORK"));
    QVERIFY(rig.start());
    Client c(rig.nearPath());
    QSignalSpy failed(&c.client, &CalcClient::failed);
    c.client.enter("WORK");
    QVERIFY(c.waitIdle());
    // A command of the user's right after the last one waits too.
    c.client.up();
    QVERIFY(c.waitIdle());
    QCOMPARE(failed.size(), 0);
    // The server logs a transaction's end after its last answer has gone,
    // so the client can be idle a moment before the log says so.
    const auto logged = [&rig] {
        QFile log(rig.logPath());
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    };
    QTRY_COMPARE(logged(), QByteArray("C WORK\n.\nG D\n.\nC UPDIR\n.\nG D\n.\n"));
}

void TestCalcClient::silentLineTimesOut()
{
    CalcServerRig rig; // the server never starts: nobody answers
    QTRY_VERIFY(QFileInfo::exists(rig.nearPath()));
    Client c(rig.nearPath());
    c.client.setTickMilliseconds(5);
    QSignalSpy failed(&c.client, &CalcClient::failed);
    QSignalSpy status(&c.client, &CalcClient::statusChanged);
    c.client.refresh();
    QVERIFY(c.waitIdle());
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.first().first().toString().contains(QLatin1String("out"), Qt::CaseInsensitive),
             qPrintable(failed.first().first().toString()));
    QCOMPARE(status.last().first().toString(), failed.first().first().toString());
    QVERIFY(!c.line.isOpen());
}

void TestCalcClient::portThatDoesNotOpenIsSaid()
{
    Client c(QStringLiteral("/nonexistent/tty"));
    QSignalSpy failed(&c.client, &CalcClient::failed);
    c.client.refresh();
    QVERIFY(c.waitIdle());
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.first().first().toString().contains(QLatin1String("/nonexistent/tty")),
             qPrintable(failed.first().first().toString()));
}

QTEST_GUILESS_MAIN(TestCalcClient)
#include "tst_calcclient.moc"
