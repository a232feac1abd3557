// SPDX-License-Identifier: MIT
#ifndef TARVIK_EXPOSEWATCH_H
#define TARVIK_EXPOSEWATCH_H

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

// Calls back once, when the display first exposes a window: on the next
// pass of the event loop, after Qt has handled the exposure and painted the
// window. A watch destroyed before then calls nothing.
class ExposeWatch : public QObject
{
public:
    ExposeWatch(QWindow *window, std::function<void()> exposed);
    ~ExposeWatch() override;
    ExposeWatch(const ExposeWatch &) = delete;
    ExposeWatch &operator=(const ExposeWatch &) = delete;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWindow> m_window;
    std::function<void()> m_exposed;
};

#endif
