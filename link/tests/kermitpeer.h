// SPDX-License-Identifier: MIT
#ifndef TARVIK_KERMITPEER_H
#define TARVIK_KERMITPEER_H

#include "kermitsession.h"
#include "ptypair.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <random>

// The engine's end of a cable: a terminal device opened raw by its path
// (a socat link or a pty's slave), read as bytes arrive.
class FdLine : public XModemLine
{
public:
    explicit FdLine(const QString &path)
    {
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            return;
        termios settings{};
        if (tcgetattr(m_fd, &settings) == 0) {
            cfmakeraw(&settings);
            tcsetattr(m_fd, TCSANOW, &settings);
        }
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
            char buffer[4096];
            ssize_t count = 0;
            QByteArray bytes;
            while ((count = ::read(m_fd, buffer, sizeof buffer)) > 0)
                bytes.append(buffer, count);
            if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) {
                // The far end hung up: a pty reports it again and again.
                m_notifier->setEnabled(false);
                if (onLost)
                    onLost();
            }
            if (!bytes.isEmpty() && onBytes)
                onBytes(bytes);
        });
    }
    ~FdLine() override
    {
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }

    void writeBytes(const QByteArray &bytes) override
    {
        qsizetype done = 0;
        QElapsedTimer waited;
        waited.start();
        while (done < bytes.size() && waited.elapsed() < 5000) {
            const ssize_t count = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (count > 0)
                done += count;
            else if (count < 0 && errno != EAGAIN && errno != EINTR)
                return;
            else
                ::usleep(1000);
        }
    }
    int readBytes(char *, int) override { return 0; }

    std::function<void(const QByteArray &)> onBytes;
    std::function<void()> onLost;

private:
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// The engine on a line, as a dialog runs it: bytes as they come, a tick
// every 150 ms, until the transfer ends.
class KermitDriver : public KermitReport
{
public:
    KermitDriver(const QString &path, const KermitOptions &options)
        : line(path), session(line, *this, options)
    {
        line.onBytes = [this](const QByteArray &bytes) { session.receive(bytes); };
        line.onLost = [this] { session.lineLost(); };
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(TickMilliseconds);
        QObject::connect(&m_ticker, &QTimer::timeout, &m_ticker, [this] { session.tick(); });
    }

    void fileStarted(const QByteArray &name) override { started << name; }
    void progress(quint32, qint64) override {}
    void fileReceived(const KermitFile &file) override { files << file; }
    void transferStarted() override {}
    void transferEnded(const TransferOutcome &) override
    {
        ends << session.state();
        m_ticker.stop();
        m_loop.quit();
    }

    // Runs the event loop until the transfer ends or timeoutMs pass.
    void run(int timeoutMs = 120000)
    {
        m_ticker.start();
        if (session.running()) {
            QTimer::singleShot(timeoutMs, &m_loop, [this] { m_loop.quit(); });
            m_loop.exec();
        }
        m_ticker.stop();
    }

    FdLine line;
    KermitSession session;
    QList<QByteArray> started;
    QList<KermitFile> files;
    QList<KermitState> ends;

private:
    QTimer m_ticker;
    QEventLoop m_loop;
};

// Carries the bytes between two pty masters: the engine's cable and the
// peer's. A fault can change what goes either way; it sees the bytes of
// one read and the direction (true: towards the peer).
class KermitRelay
{
public:
    using Fault = std::function<QByteArray(const QByteArray &bytes, bool towardsPeer)>;

    KermitRelay()
    {
        QObject::connect(&ours, &PtyPair::received, &ours, [this] { carry(ours, theirs, true); });
        QObject::connect(&theirs, &PtyPair::received, &theirs, [this] { carry(theirs, ours, false); });
    }

    PtyPair ours;   // the engine opens its slave
    PtyPair theirs; // the peer opens its slave
    Fault fault;
    // What went towards the engine and towards the peer, as delivered.
    QByteArray toEngine;
    QByteArray toPeer;

private:
    void carry(PtyPair &from, PtyPair &to, bool towardsPeer)
    {
        QByteArray bytes = from.takeReceived();
        if (fault)
            bytes = fault(bytes, towardsPeer);
        (towardsPeer ? toPeer : toEngine) += bytes;
        if (!bytes.isEmpty())
            to.write(bytes);
    }
};

// C-Kermit or gkermit in a working directory of its own, on a terminal
// device given by path.
class KermitPeer
{
public:
    explicit KermitPeer(const QString &workDir) { m_process.setWorkingDirectory(workDir); }
    ~KermitPeer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // C-Kermit on the device, running the commands (comma-separated) after
    // the line's settings.
    bool startCKermit(const QString &device, const QString &commands)
    {
        const QString settings = QStringLiteral(
            "set carrier-watch off,set flow none,set file names literal,"
            "set file collision overwrite,set transfer mode manual,");
        m_process.start(QStringLiteral("kermit"),
                        {QStringLiteral("-Y"), QStringLiteral("-B"), QStringLiteral("-q"),
                         QStringLiteral("-l"), device, QStringLiteral("-b"), QStringLiteral("9600"),
                         QStringLiteral("-C"), settings + commands + QStringLiteral(",exit")});
        return m_process.waitForStarted(5000);
    }
    // gkermit with the device as its standard input and output.
    bool startGKermit(const QString &device, const QStringList &arguments)
    {
        m_process.setStandardInputFile(device);
        m_process.setStandardOutputFile(device, QIODevice::Append);
        m_process.start(QStringLiteral("gkermit"), arguments);
        return m_process.waitForStarted(5000);
    }
    // Waits for the peer to exit; its exit code, or -1 when it did not.
    // The event loop runs meanwhile: the engine answers a repeated packet.
    int finish(int timeoutMs = 60000)
    {
        QElapsedTimer waited;
        waited.start();
        while (m_process.state() != QProcess::NotRunning && waited.elapsed() < timeoutMs)
            QTest::qWait(10);
        if (m_process.state() != QProcess::NotRunning)
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Random bytes, the same for a size every time.
inline QByteArray content(int size)
{
    std::mt19937 random(11);
    QByteArray data;
    while (data.size() < size)
        data += char(random());
    return data;
}

// The peer's packets ask us to wait 1 s for them, ours ask the same: a
// lost packet costs a second.
inline constexpr int PeerSeconds = 1;

// Starts C-Kermit ("ckermit") or gkermit on the device for one binary file,
// with 94-byte packets and check 3, asking for a time-out of PeerSeconds.
inline bool startPeer(KermitPeer &peer, const QString &program, const QString &device, bool peerSends,
                      const QString &fileName)
{
    if (program == QStringLiteral("ckermit")) {
        const QString commands = QStringLiteral("set block-check 3,set receive packet-length 94,"
                                                "set receive timeout %1,set file type binary,")
                                     .arg(PeerSeconds)
            + (peerSends ? QStringLiteral("send ") + fileName : QStringLiteral("receive"));
        return peer.startCKermit(device, commands);
    }
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-e"),        QStringLiteral("94"),
                          QStringLiteral("-S"), QStringLiteral("-P"),        QStringLiteral("-i"),
                          QStringLiteral("-b"), QString::number(PeerSeconds)};
    if (peerSends)
        arguments << QStringLiteral("-s") << fileName;
    else
        arguments << QStringLiteral("-r");
    return peer.startGKermit(device, arguments);
}

#endif
