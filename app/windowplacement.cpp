// SPDX-License-Identifier: MIT
#include "windowplacement.h"

#include <algorithm>

namespace {

// Fits stored window bounds to the available screen areas. The area that shares the most pixels
// with the window becomes its home; a window too large for it is cut and moved inside, and the
// result stands if enough caption shows. Otherwise the stored size is placed anew at the fallback
// point in the first area.
qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// The area most of the window stands on; the first one when it stands on none.
const QRect &homeArea(const QRect &window, const QList<QRect> &areas)
{
    const auto best = std::max_element(areas.cbegin(), areas.cend(),
                                       [&window](const QRect &a, const QRect &b) {
                                           return overlap(window, a) < overlap(window, b);
                                       });
    // Dereferencing best needs a non-empty list, which placeOnScreens ensures by returning early.
    return overlap(window, *best) > 0 ? *best : areas.constFirst();
}

QRect cutToArea(const QRect &window, const QRect &area)
{
    return QRect(window.topLeft(), window.size().boundedTo(area.size()));
}

QRect movedInside(QRect window, const QRect &area)
{
    // std::clamp needs its lower bound not above the upper, so the window must be cut to the area
    // beforehand.
    window.moveLeft(std::clamp(window.left(), area.left(), area.left() + area.width() - window.width()));
    window.moveTop(std::clamp(window.top(), area.top(), area.top() + area.height() - window.height()));
    return window;
}

bool captionVisible(const QRect &window, const QList<QRect> &areas, int captionHeight)
{
    const QRect caption(window.left(), window.top(), window.width(), captionHeight);
    const int neededWidth = std::min(VisibleCaptionWidthPx, window.width());
    // One area alone must show enough: shares on two screens are not added up.
    return std::any_of(areas.cbegin(), areas.cend(), [&](const QRect &area) {
        const QRect shown = caption.intersected(area);
        return !shown.isEmpty() && shown.width() >= neededWidth && shown.height() >= captionHeight;
    });
}

} // namespace

QRect placeOnScreens(const QRect &stored, const QPoint &fallback, const QList<QRect> &areas,
                     int captionHeight)
{
    if (areas.isEmpty())
        return stored;
    // A height of 0 would make the caption rectangle empty, and no window would ever count as
    // visible.
    const int caption = std::max(1, captionHeight);
    const QRect &home = homeArea(stored, areas);
    QRect window = cutToArea(stored, home);
    // A window cut to its screen's size fits that screen whole.
    if (window.size() != stored.size())
        window = movedInside(window, home);
    if (captionVisible(window, areas, caption))
        return window;
    const QRect &area = areas.constFirst();
    return movedInside(cutToArea(QRect(fallback, stored.size()), area), area);
}
