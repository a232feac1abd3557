#ifndef TARVIK_RXRELAY_H
#define TARVIK_RXRELAY_H

#include "ptypair.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// lrzsz's rx as the calculator: it runs on pipes and the relay carries its
// bytes to and from the pty's master. (On a tty of its own rx flushes the
// line when it exits and may lose its final ACK.)
class RxRelay
{
public:
    RxRelay(PtyPair &pty, const QString &workDir) : m_pty(pty)
    {
        m_rx.setWorkingDirectory(workDir);
        m_rx.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&m_pty, &PtyPair::received, &m_rx, [this] { m_rx.write(m_pty.takeReceived()); });
        QObject::connect(&m_rx, &QProcess::readyReadStandardOutput, &m_rx,
                         [this] { m_pty.write(m_rx.readAllStandardOutput()); });
    }
    ~RxRelay()
    {
        if (m_rx.state() != QProcess::NotRunning) {
            m_rx.kill();
            m_rx.waitForFinished(5000);
        }
    }

    // Checksum XModem into a file of the working directory (a relative name).
    bool start(const QString &fileName)
    {
        m_rx.start(QStringLiteral("rx"), {QStringLiteral("-b"), QStringLiteral("-q"), fileName});
        return m_rx.waitForStarted(5000);
    }
    QProcess &process() { return m_rx; }

private:
    PtyPair &m_pty;
    QProcess m_rx;
};

#endif
