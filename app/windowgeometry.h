// SPDX-License-Identifier: MIT
#ifndef TARVIK_WINDOWGEOMETRY_H
#define TARVIK_WINDOWGEOMETRY_H

#include <QMargins>
#include <QObject>
#include <QRect>

#include <memory>

class FrameExtentsWatcher;
class QWidget;

// Keeps a top-level window at the outer bounds (border and caption included)
// that the settings file stores, and tells which outer bounds to store back.
// Placing and reading back through it is a fixed point: a window that nobody
// moved gives back exactly what it was given, whatever border the window
// manager draws, and also when it reports none. Bounds that the screens
// cannot show (saved on a larger screen) are shown fitted to them, or at the
// fallback position (see placeOnScreens), and still given back as they were
// until the window is moved or resized.
class OuterGeometry : public QObject
{
    Q_OBJECT
public:
    enum class Extent {
        Bounds,   // position and outer size (the frame)
        Position, // position only; the window keeps its own size (dialogs)
    };

    // fallback: the top-left of the window's outer edge where it goes when
    // the stored bounds would leave it out of sight.
    OuterGeometry(QWidget *window, Extent extent, const QPoint &fallback);
    ~OuterGeometry() override;

    // Screen coordinates of the window's outer edge; with Extent::Position
    // only the top-left counts.
    void setOuterGeometry(const QRect &outer);

    // The outer bounds to store: the window's own while it is shown (the
    // maximized bounds for a maximized window), its normal ones while it is
    // minimized, and the last it had (or was given) while it is hidden.
    QRect outerGeometry() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeClient(const QMargins &margins);
    void finishPlacing();
    void frameExtentsChanged();
    void keepOuter();
    // Whether the window stands where placeClient put it.
    bool wherePlaced(const QRect &outer) const;

    QWidget *m_window;
    Extent m_extent;
    QRect m_outer;
    QPoint m_fallback;
    // Where the window was last put, fitted to the screens.
    QRect m_placed;
    // From showing until the window manager has framed the window.
    bool m_placing = false;
    // While the window is shown and framed: its moves and resizes are the
    // user's (or the window manager's) and are kept.
    bool m_tracking = false;
    // The extents last reported while the window was shown; the window
    // manager takes them back when the window is hidden.
    QMargins m_margins;
    std::unique_ptr<FrameExtentsWatcher> m_watcher;
};

#endif
