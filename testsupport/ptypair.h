// SPDX-License-Identifier: MIT
#ifndef TARVIK_PTYPAIR_H
#define TARVIK_PTYPAIR_H

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// A pseudo-terminal pair standing in for a serial cable: the program opens
// the slave by its path, the test plays the far end on the master. Both
// sides are raw (no echo, no line editing, every byte passes). The pair
// keeps a slave descriptor of its own open so the master never reads EIO
// while the program has the slave closed.
class PtyPair : public QObject
{
    Q_OBJECT
public:
    explicit PtyPair(QObject *parent = nullptr);
    ~PtyPair() override;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }
    // The pair's own descriptor of the slave: a second program on the device.
    int slaveHolderFd() const { return m_slaveHolder; }

    // Whether the far end takes what the program sends as it arrives; while
    // it does not, the program's output queue fills up.
    void setReading(bool reading);

    // Writes all bytes to the master side (the far end sends them).
    bool write(const QByteArray &bytes);
    // Everything the far end has received so far and not yet taken.
    QByteArray takeReceived();

    // The far end goes away: the master is closed and the slave hangs up.
    void hangUp();

    // Closes the pair's own descriptor of the slave, once a program in a
    // child process has inherited it: the serial line refuses a device that
    // another process holds open. The master reads nothing (EIO) while no
    // process holds the slave.
    void releaseSlaveHolder();

signals:
    // New bytes from the program reached the master.
    void received();

private:
    bool drain();
    void readMaster();

    int m_master = -1;
    int m_slaveHolder = -1;
    QString m_slavePath;
    QByteArray m_received;
    QSocketNotifier *m_notifier = nullptr;
};

#endif
