// SPDX-License-Identifier: MIT
#ifndef TARVIK_LRZSZRELAY_H
#define TARVIK_LRZSZRELAY_H

#include "ptypair.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

// lrzsz's rx or sx as the calculator: it runs on pipes and the relay carries
// its bytes to and from the pty's master. (On a tty of its own rx flushes the
// line when it exits and may lose its final ACK.)
class LrzszRelay
{
public:
    // program is "rx" (receiving) or "sx" (sending).
    LrzszRelay(PtyPair &pty, const QString &program, const QString &workDir)
        : m_pty(pty), m_program(program)
    {
        m_process.setWorkingDirectory(workDir);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&m_pty, &PtyPair::received, &m_process,
                         [this] { m_process.write(m_pty.takeReceived()); });
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process,
                         [this] { m_pty.write(m_process.readAllStandardOutput()); });
    }
    ~LrzszRelay()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Checksum XModem with 128-byte blocks into or out of a file of the
    // working directory (a relative name); sx takes the checksum form from
    // the receiver's NAK.
    bool start(const QString &fileName)
    {
        m_process.start(m_program, {QStringLiteral("-b"), QStringLiteral("-q"), fileName});
        return m_process.waitForStarted(5000);
    }
    QProcess &process() { return m_process; }

private:
    PtyPair &m_pty;
    QString m_program;
    QProcess m_process;
};

#endif
