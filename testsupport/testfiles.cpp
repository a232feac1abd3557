#include "testfiles.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void writeTestFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

QByteArray readTestFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool finishesBesideAFifo(const QString &path, const std::function<void()> &work)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkfifo(native.constData(), 0600) != 0)
        qFatal("cannot make the FIFO %s", native.constData());
    std::atomic<bool> done{false};
    QThread *thread = QThread::create([&] {
        work();
        done = true;
    });
    thread->start();
    const bool inTime = thread->wait(QDeadlineTimer(10000));
    if (!inTime) {
        // A writer that opens and closes at once: the reader sees the end.
        while (!done) {
            const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            thread->wait(QDeadlineTimer(100));
        }
        thread->wait();
    }
    delete thread;
    return inTime;
}
