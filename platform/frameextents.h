// SPDX-License-Identifier: MIT
#ifndef TARVIK_FRAMEEXTENTS_H
#define TARVIK_FRAMEEXTENTS_H

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QWindow>

#include <functional>
#include <optional>

// The border and caption around a top-level window, in pixels, as the window
// system reports them. On X11 that is the window manager's _NET_FRAME_EXTENTS:
// nothing without a window manager, before it has framed the window, or under
// one that does not say. Elsewhere (offscreen) it is what Qt's platform
// plugin gives, once the native window exists.
std::optional<QMargins> reportedFrameExtents(const QWindow *window);

// Calls back with the native window id whenever the window manager reports
// new frame extents for one of the program's windows.
class FrameExtentsWatcher : public QAbstractNativeEventFilter
{
public:
    explicit FrameExtentsWatcher(std::function<void(WId)> changed);
    ~FrameExtentsWatcher() override;
    FrameExtentsWatcher(const FrameExtentsWatcher &) = delete;
    FrameExtentsWatcher &operator=(const FrameExtentsWatcher &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    std::function<void(WId)> m_changed;
};

#endif
