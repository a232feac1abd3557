// SPDX-License-Identifier: MIT
#ifndef TARVIK_PTYFLOOD_H
#define TARVIK_PTYFLOOD_H

#include "ptypair.h"

#include <QByteArray>
#include <QTimer>

#include <unistd.h>

// A far end that pours bytes into the line as fast as the pty takes them,
// from the event loop, so that the program under test keeps running (a
// blocking write of 100 KB would wait for a reader that never gets a turn).
class PtyFlood
{
public:
    PtyFlood(PtyPair &pty, const QByteArray &bytes) : m_pty(pty), m_bytes(bytes)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { pour(); });
    }

    void start() { m_timer.start(0); }
    bool finished() const { return m_done == m_bytes.size(); }

private:
    void pour()
    {
        while (m_done < m_bytes.size()) {
            const ssize_t n = ::write(m_pty.masterFd(), m_bytes.constData() + m_done,
                                      size_t(m_bytes.size() - m_done));
            if (n <= 0)
                return;
            m_done += n;
        }
        m_timer.stop();
    }

    PtyPair &m_pty;
    QByteArray m_bytes;
    qsizetype m_done = 0;
    QTimer m_timer;
};

// 100 KB of line noise holding none of the answers NAK, ACK and CAN.
inline QByteArray noise()
{
    QByteArray bytes(100 * 1024, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char('A' + i % 26);
    return bytes;
}

#endif
