#ifndef TARVIK_THREADEDRECEIVER_H
#define TARVIK_THREADEDRECEIVER_H

#include "xmodemframe.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <cerrno>
#include <poll.h>
#include <unistd.h>

// An XModem receiver on a thread of its own, on the pty's master (the pty
// pair must not read it meanwhile): it sends the first NAK and answers
// every whole frame and the EOT with ACK as soon as it has them, even while
// the program's thread is busy. From frame `quickFrames + 1` on it holds
// each answer until the program's event loop has had a turn after the frame
// came, so that none of those answers can arrive during a busy wait. With
// an answer delay it answers every frame that long after it came, like a
// calculator on a slow line. Made and read on the program's thread; the
// frames it took are there once finished() is true.
class ThreadedReceiver
{
public:
    explicit ThreadedReceiver(int masterFd, int quickFrames = 1 << 30,
                              std::chrono::milliseconds answerDelay = std::chrono::milliseconds(0))
        : m_fd(masterFd), m_quickFrames(quickFrames), m_answerDelay(answerDelay)
    {
        m_turnsWatch = QObject::connect(QAbstractEventDispatcher::instance(),
                                        &QAbstractEventDispatcher::aboutToBlock, [this] {
                                            std::lock_guard<std::mutex> lock(m_mutex);
                                            ++m_turns;
                                            m_turned.notify_all();
                                        });
    }
    ~ThreadedReceiver()
    {
        m_stop = true;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_turned.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
        QObject::disconnect(m_turnsWatch);
    }

    void start()
    {
        m_thread = std::thread([this] { run(); });
    }
    bool finished() const { return m_finished; }
    // Passes of the program's event loop so far.
    unsigned turns()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_turns;
    }
    // The frames, whole, in the order they came.
    const QByteArray &frames() const { return m_frames; }

private:
    void run()
    {
        answer(Nak);
        QByteArray pending;
        int answered = 0;
        while (!m_stop) {
            pollfd master{m_fd, POLLIN, 0};
            if (::poll(&master, 1, 50) <= 0)
                continue;
            char buffer[512];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            pending.append(buffer, n);
            while (pending.size() >= XModemFrameBytes || pending.startsWith(Eot)) {
                const bool eot = pending.startsWith(Eot);
                if (!eot) {
                    m_frames += pending.left(XModemFrameBytes);
                    pending.remove(0, XModemFrameBytes);
                } else {
                    pending.remove(0, 1);
                }
                if (++answered > m_quickFrames)
                    waitForTurn();
                if (!eot)
                    std::this_thread::sleep_for(m_answerDelay);
                answer(Ack);
                if (eot) {
                    m_finished = true;
                    return;
                }
            }
        }
    }
    void waitForTurn()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const unsigned seen = m_turns;
        m_turned.wait(lock, [this, seen] { return m_stop || m_turns != seen; });
    }
    void answer(char byte)
    {
        while (::write(m_fd, &byte, 1) < 0 && errno == EINTR) {
        }
    }

    int m_fd;
    int m_quickFrames;
    std::chrono::milliseconds m_answerDelay;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::mutex m_mutex;
    std::condition_variable m_turned;
    unsigned m_turns = 0;
    QByteArray m_frames;
    QMetaObject::Connection m_turnsWatch;
};

// Runs the event loop, letting it sleep between events as the program's
// own loop does (QTRY_VERIFY only polls it), until done() holds or the time
// is up; whether done() held.
inline bool runEventLoopUntil(const std::function<bool()> &done, int timeoutMilliseconds)
{
    const QDeadlineTimer deadline(timeoutMilliseconds);
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    look.start(20);
    if (!done())
        loop.exec();
    return done();
}

#endif
