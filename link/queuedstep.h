// SPDX-License-Identifier: MIT
#ifndef TARVIK_QUEUEDSTEP_H
#define TARVIK_QUEUEDSTEP_H

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <utility>

// A step of a transfer put off to a later pass of the event loop, so that
// input and timers get their turn between steps. Asking again while one is
// pending adds none. The call is delivered to `context` and dropped if
// `context` goes first.
class QueuedStep
{
public:
    QueuedStep(QObject *context, std::function<void()> step)
        : m_context(context), m_step(std::move(step))
    {
    }
    QueuedStep(const QueuedStep &) = delete;
    QueuedStep &operator=(const QueuedStep &) = delete;

    void queue()
    {
        if (m_queued)
            return;
        m_queued = true;
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                m_queued = false;
                m_step();
            },
            Qt::QueuedConnection);
    }

private:
    QObject *m_context;
    std::function<void()> m_step;
    bool m_queued = false;
};

#endif
