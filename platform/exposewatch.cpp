// SPDX-License-Identifier: MIT
#include "exposewatch.h"

#include <QEvent>
#include <QMetaObject>

ExposeWatch::ExposeWatch(QWindow *window, std::function<void()> exposed)
    : m_window(window), m_exposed(std::move(exposed))
{
    window->installEventFilter(this);
}

ExposeWatch::~ExposeWatch()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

bool ExposeWatch::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the exposure before the window handles it; the call
    // back waits for the handling, and so for the paint.
    if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
        m_window->removeEventFilter(this);
        QMetaObject::invokeMethod(this, m_exposed, Qt::QueuedConnection);
    }
    return false;
}
