// SPDX-License-Identifier: MIT
#include "windowgeometry.h"

#include "frameextents.h"
#include "windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

// What X11 with a window manager does, measured under openbox:
// - setGeometry() places the client area: Qt asks for static gravity, so the
//   window manager keeps the client where it was put and draws its frame
//   around it. move() before the native window exists places the outer frame
//   instead (north-west gravity), but only for the first showing; a window
//   shown again, or moved once it exists, is placed by its client. Everything
//   here therefore places the client, with setGeometry(), and works out the
//   outer bounds from the client and the frame extents.
// - The extents are known only once the window manager has taken the mapped
//   window: it reports them in _NET_FRAME_EXTENTS before the window is first
//   exposed. Qt's own frameGeometry() is no guide: it caches the extents it
//   saw when it was first asked (none, before mapping) until the next
//   configure event, which a window that stays put may never get.
// - So a window is shown with the extents that the last framed window had,
//   which is right for windows of one kind, and put right when it is first
//   exposed or its extents are reported, if they differ.
// - Without a window manager, or under one that reports no extents, there is
//   no frame to add: outer bounds are client bounds, and what is stored is
//   where the client was put. Offscreen, the frame is the one Qt's offscreen
//   platform pretends to draw.

namespace {

// The frame extents of the last window framed: the best guess for the next
// one before its own are known.
QMargins lastSeenMargins;

QList<QRect> availableAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

bool isNormal(const QWidget *window)
{
    return (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        == 0;
}

} // namespace

OuterGeometry::OuterGeometry(QWidget *window, Extent extent, const QPoint &fallback)
    : QObject(window),
      m_window(window),
      m_extent(extent),
      m_outer(window->geometry()),
      m_fallback(fallback),
      m_placed(m_outer)
{
    window->installEventFilter(this);
    m_watcher = std::make_unique<FrameExtentsWatcher>([this](WId id) {
        if (m_window->windowHandle() && m_window->internalWinId() == id)
            frameExtentsChanged();
    });
}

OuterGeometry::~OuterGeometry() = default;

void OuterGeometry::placeClient(const QMargins &margins)
{
    const QSize outerSize = m_extent == Extent::Bounds ? m_outer.size()
                                                       : m_window->size().grownBy(margins);
    m_placed = placeOnScreens(QRect(m_outer.topLeft(), outerSize), m_fallback, availableAreas(),
                              margins.top());
    const QSize size = m_extent == Extent::Bounds ? m_placed.size().shrunkBy(margins) : m_window->size();
    const QRect client(m_placed.topLeft() + QPoint(margins.left(), margins.top()), size);
    if (m_window->geometry() != client || !m_window->testAttribute(Qt::WA_Moved))
        m_window->setGeometry(client);
}

void OuterGeometry::setOuterGeometry(const QRect &outer)
{
    m_outer = outer;
    if (m_tracking) {
        placeClient(m_margins);
        return;
    }
    placeClient(lastSeenMargins);
    if (m_window->isVisible())
        m_placing = true;
}

QRect OuterGeometry::outerGeometry() const
{
    if (!m_window->isVisible() || m_window->isMinimized() || !m_tracking)
        return m_outer;
    const QRect outer = m_window->geometry().marginsAdded(m_margins);
    return wherePlaced(outer) ? m_outer : outer;
}

bool OuterGeometry::wherePlaced(const QRect &outer) const
{
    return m_extent == Extent::Bounds ? outer == m_placed : outer.topLeft() == m_placed.topLeft();
}

void OuterGeometry::finishPlacing()
{
    m_placing = false;
    m_tracking = true;
    const std::optional<QMargins> reported = reportedFrameExtents(m_window->windowHandle());
    m_margins = reported.value_or(QMargins());
    if (reported)
        lastSeenMargins = m_margins;
    placeClient(m_margins);
}

void OuterGeometry::frameExtentsChanged()
{
    if (!m_window->isVisible())
        return;
    // The window manager takes the extents back when a window is hidden;
    // that news may come after the window has been shown again.
    const std::optional<QMargins> reported = reportedFrameExtents(m_window->windowHandle());
    if (!reported)
        return;
    if (m_placing) {
        finishPlacing();
        return;
    }
    if (!m_tracking)
        return;
    // Changed on a framed window (a maximized one may lose its side
    // borders): the window stays where it is, its outer bounds change.
    m_margins = *reported;
    if (isNormal(m_window))
        keepOuter();
}

void OuterGeometry::keepOuter()
{
    // A window shown somewhere else than stored keeps the stored bounds
    // until it moves from there.
    const QRect outer = m_window->geometry().marginsAdded(m_margins);
    if (!wherePlaced(outer))
        m_outer = outer;
}

bool OuterGeometry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window) {
        // The native window is first exposed once the window manager has
        // framed and mapped it: what it reports by then is what it draws.
        if (event->type() == QEvent::Expose && m_placing && watched == m_window->windowHandle()
            && m_window->windowHandle()->isExposed())
            finishPlacing();
        return false;
    }
    switch (event->type()) {
    case QEvent::Show:
        // Sent before the native window is mapped: the window manager gets
        // the place with the map request.
        if (QWindow *handle = m_window->windowHandle())
            handle->installEventFilter(this);
        if (!m_window->isMinimized()) {
            placeClient(lastSeenMargins);
            m_placing = true;
        }
        break;
    case QEvent::Hide:
        if (m_tracking && isNormal(m_window))
            keepOuter();
        m_placing = false;
        m_tracking = false;
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (m_tracking && isNormal(m_window))
            keepOuter();
        break;
    default:
        break;
    }
    return false;
}
