// SPDX-License-Identifier: MIT
#ifndef TARVIK_SECONDREADER_H
#define TARVIK_SECONDREADER_H

#include <QSocketNotifier>

#include <unistd.h>

// A second program reading the same device: it takes whatever arrives. Made
// before the line is opened, its watch comes first, so it gets there before
// the line does and the line's read finds nothing.
class SecondReader
{
public:
    explicit SecondReader(int fd) : m_fd(fd), m_notifier(fd, QSocketNotifier::Read)
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] {
            char buffer[256];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0)
                taken += int(n);
        });
    }
    void stop() { m_notifier.setEnabled(false); }

    int taken = 0;

private:
    int m_fd;
    QSocketNotifier m_notifier;
};

#endif
